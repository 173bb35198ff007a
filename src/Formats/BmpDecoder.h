#pragma once
// Reads the bitmap files users hand us: uncompressed 1/4/8/16/24/32-bit
// pictures, RLE8 and RLE4, 16/32-bit bitfields, under the 12-byte core header
// and the 40/52/56/108/124-byte info headers. Anything else, and any file that
// is damaged or truncated, is rejected.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

// A decoded picture: rows from the top, 3 bytes a pixel in the order blue, green, red, rows packed (Width * 3 bytes).
struct DecodedBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// Largest picture we accept: each side at most 16384 and at most 1 << 25 pixels in all.
inline constexpr int32_t MaxBitmapSide = 16384;
inline constexpr int64_t MaxBitmapPixels = int64_t{1} << 25;

// Decodes a whole BMP file held in memory; nothing when the bytes are not a bitmap that can be read completely and
// correctly.
std::optional<DecodedBitmap> DecodeBmp(std::span<const uint8_t> file);

// Reads a whole regular file (at most 256 MiB); nothing when it is missing, not a regular file, unreadable or too big.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);
// The same into bytes, whose memory is reused.
bool ReadWholeFileInto(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace Platform
