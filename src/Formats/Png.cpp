/*
 * Encodes 8-bit RGB or RGBA pixels as a PNG in memory and can write an RGB one to a file. Both
 * public encoders go through one function, which checks the sides and the buffer length before
 * libpng, or the stored encoder in a build without it, gets the pixels. A failure found here gives
 * false or an empty result and puts its text in the caller's reason, if there is one.
 */
#include "Formats/Png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Host/Host.h"

#ifdef LUMARIS_HAVE_LIBPNG
#include <png.h>
#else
#include "Formats/PngStored.h"
#endif

namespace Platform {

namespace {

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

// Pictures larger than a display would be are refused before libpng sees
// them, so the size arithmetic below cannot overflow.
constexpr int32_t kMaxSide = 1 << 14;

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* reason) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return Fail(reason, std::strerror(errno));
    // The flush pushes buffered bytes out now, so that their error is seen while errno still
    // belongs to it.
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    int error = errno;
    // Closing can still report a delayed write error (a full disk, NFS).
    if (std::fclose(file) != 0 && written) {
        // Reached only if the write had succeeded, so an error from closing never replaces an
        // earlier one. The file is closed in either case.
        written = false;
        error = errno;
    }
    if (written) return true;
    // A picture cut short is no picture; a device (/dev/full) is left alone.
    std::error_code ignored;
    std::filesystem::path left = PathFromUtf8(path);
    if (std::filesystem::is_regular_file(left, ignored)) std::filesystem::remove(left, ignored);
    return Fail(reason, std::strerror(error));
}

std::optional<std::vector<uint8_t>> Encode(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                           int channels, std::string* reason) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        Fail(reason, "bad picture size " + std::to_string(width) + " x " + std::to_string(height));
        return std::nullopt;
    }
    size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // The encoder gets a bare pointer, so the length must match exactly: 2 x 2 RGB needs 12 bytes.
    // At the largest size, RGBA takes 65536 x 16384 = 2^30 bytes.
    if (pixels.size() != row * static_cast<size_t>(height)) {
        Fail(reason, "picture has " + std::to_string(pixels.size()) + " bytes, expected " +
                         std::to_string(row * static_cast<size_t>(height)));
        return std::nullopt;
    }
#ifndef LUMARIS_HAVE_LIBPNG
    return EncodeStoredPng(width, height, pixels, channels);
#else
    // libpng's simplified interface keeps its own error handling (no longjmp
    // through our frames) and compresses at zlib's default level.
    png_image image;
    // libpng expects the structure zeroed, with the version set, before it is used.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // An upper bound for the encoded size. The write call takes size as the room available and
    // sets it to the bytes used, to which the vector is then cut.
    std::vector<uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    // The stride counts components, not bytes; with 8-bit channels the two are equal. A positive
    // stride means the top row comes first.
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), static_cast<png_int_32>(row),
                                   nullptr)) {
        Fail(reason, std::string("cannot encode PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    png.resize(size);
    return png;
#endif
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                              std::string* reason) {
    return Encode(width, height, rgb, 3, reason);
}

std::optional<std::vector<uint8_t>> EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                                                  std::string* reason) {
    return Encode(width, height, rgba, 4, reason);
}

bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
              std::string* reason) {
    std::optional<std::vector<uint8_t>> png = EncodePng(width, height, rgb, reason);
    // The file is opened only once encoding has succeeded, so a rejected picture does not truncate
    // an existing file.
    return png && WriteWholeFile(path, *png, reason);
}

}  // namespace Platform
