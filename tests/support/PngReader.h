#pragma once
// Reads the PNG files our captures write (8-bit RGB, stored deflate blocks),
// checking every chunk's CRC, so a test can compare a capture's pixels.

#include <cstdint>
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

namespace PngDetail {
inline uint32_t U32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}
inline uint32_t Crc(const std::string& s, size_t at, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at; i < at + size; ++i) {
        crc ^= uint8_t(s[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}
}  // namespace PngDetail

inline std::optional<RgbImage> ReadPng(const std::string& path) {
    using namespace PngDetail;
    std::string s = ReadText(path);
    if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
    RgbImage image;
    std::string idat;
    for (size_t at = 8; at + 12 <= s.size();) {
        uint32_t size = U32(s, at);
        if (at + 12 + size > s.size()) return std::nullopt;
        std::string type = s.substr(at + 4, 4);
        if (Crc(s, at + 4, size + 4) != U32(s, at + 8 + size)) return std::nullopt;
        if (type == "IHDR") {
            image.width = static_cast<int32_t>(U32(s, at + 8));
            image.height = static_cast<int32_t>(U32(s, at + 12));
            if (s[at + 16] != 8 || s[at + 17] != 2) return std::nullopt;
        } else if (type == "IDAT") {
            idat += s.substr(at + 8, size);
        }
        at += 12 + size;
    }
    // zlib header, then stored blocks only.
    std::string raw;
    size_t at = 2;
    while (at + 5 <= idat.size()) {
        bool last = idat[at] & 1;
        if ((idat[at] & 6) != 0) return std::nullopt;
        size_t len = uint8_t(idat[at + 1]) | (size_t(uint8_t(idat[at + 2])) << 8);
        raw += idat.substr(at + 5, len);
        at += 5 + len;
        if (last) break;
    }
    size_t row = static_cast<size_t>(image.width) * 3;
    if (raw.size() != (row + 1) * static_cast<size_t>(image.height)) return std::nullopt;
    for (int32_t y = 0; y < image.height; ++y) {
        if (raw[(row + 1) * y] != 0) return std::nullopt;
        image.rgb.insert(image.rgb.end(), raw.begin() + (row + 1) * y + 1, raw.begin() + (row + 1) * (y + 1));
    }
    return image;
}

}  // namespace TestSupport
