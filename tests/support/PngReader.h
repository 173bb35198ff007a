#pragma once
// Reads PNG files with libpng, so a test can compare a picture's pixels with
// what was drawn. Only 8-bit RGB files are accepted: that is what captures are.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"

namespace TestSupport {

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // rows from the top, packed
};

inline std::optional<RgbImage> DecodePng(const std::string& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (image.format != PNG_FORMAT_RGB) {
        png_image_free(&image);
        return std::nullopt;
    }
    RgbImage result;
    result.width = static_cast<int32_t>(image.width);
    result.height = static_cast<int32_t>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return std::nullopt;
    return result;
}

inline std::optional<RgbImage> ReadPng(const std::string& path) { return DecodePng(ReadText(path)); }

}  // namespace TestSupport
