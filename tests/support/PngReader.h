/*
 * Turns the bytes of a PNG into packed RGB rows, or into nothing when the input is malformed or of
 * another kind. ReadPng loads the file and hands it to DecodePng, of which one of two versions is
 * built. The version without libpng checks the header, joins the IDAT chunks, unpacks them with
 * Unstore and then undoes the row filters from the top down, since a row may be predicted from the
 * decoded one above it.
 */
#pragma once
// Reads PNG files, so a test can compare a picture's pixels with what was
// drawn. Only 8-bit RGB files are accepted: that is what captures are. With
// libpng any such file; without it (the Windows build) only files of stored
// zlib blocks, which is what that build writes.

#ifdef LUMARIS_TESTS_HAVE_LIBPNG
#include <png.h>
#endif

#include <cstdint>
#include <cstdlib>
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

#ifdef LUMARIS_TESTS_HAVE_LIBPNG
inline std::optional<RgbImage> DecodePng(const std::string& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // After the header is read, format describes the file's own pixels, so grey, palette, alpha
    // and 16-bit files stop here instead of being converted. The image still holds libpng's read
    // state and must be freed on this path.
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

#else
namespace PngDetail {

// Each char goes through uint8_t first, as a signed char of 0x80 or more would otherwise spread
// its sign over the higher bytes. The caller makes sure four bytes are there.
inline uint32_t Big32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

// The data of a zlib stream made only of stored blocks.
inline std::optional<std::string> Unstore(const std::string& zlib) {
    std::string data;
    // Skips the two-byte zlib header.
    size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > zlib.size() || (zlib[at] & 0x06) != 0) return std::nullopt;  // not a stored block
        last = (zlib[at] & 1) != 0;
        // The length is little-endian and its complement follows, making five bytes with the block
        // header: 01 05 00 FA FF starts a last block of 5 bytes.
        const size_t length =
            static_cast<uint8_t>(zlib[at + 1]) | static_cast<size_t>(static_cast<uint8_t>(zlib[at + 2])) << 8;
        at += 5;
        if (at + length > zlib.size()) return std::nullopt;
        data.append(zlib, at, length);
        at += length;
    }
    return data;
}

// Ties go to a, then b, then c, an order the format fixes. For a=10, b=20, c=15, p is 15 and the
// result is c.
inline uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace PngDetail

inline std::optional<RgbImage> DecodePng(const std::string& bytes) {
    using PngDetail::Big32;
    // 33 bytes are the signature and the whole IHDR chunk, so the fixed offsets below stay in
    // range.
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    RgbImage result;
    result.width = static_cast<int32_t>(Big32(bytes, 16));
    result.height = static_cast<int32_t>(Big32(bytes, 20));
    if (bytes[24] != 8 || bytes[25] != 2 || bytes[28] != 0 || result.width <= 0 || result.height <= 0 ||
        result.width > 1 << 14 || result.height > 1 << 14)
        return std::nullopt;
    std::string zlib;
    // 12 counts a chunk's length, type and CRC fields around its data.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const size_t length = Big32(bytes, at);
        if (at + 12 + length > bytes.size()) return std::nullopt;
        if (bytes.compare(at + 4, 4, "IDAT") == 0) zlib.append(bytes, at + 8, length);
        at += 12 + length;
    }
    const std::optional<std::string> raw = PngDetail::Unstore(zlib);
    const size_t row = static_cast<size_t>(result.width) * 3, height = static_cast<size_t>(result.height);
    // Each row has a filter byte in front: a 2 by 2 picture needs (6 + 1) * 2 = 14 bytes.
    if (!raw || raw->size() != (row + 1) * height) return std::nullopt;
    result.rgb.resize(row * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t filter = static_cast<uint8_t>((*raw)[y * (row + 1)]);
        const uint8_t* in = reinterpret_cast<const uint8_t*>(raw->data()) + y * (row + 1) + 1;
        uint8_t* out = result.rgb.data() + y * row;
        const uint8_t* up = y > 0 ? out - row : nullptr;
        for (size_t x = 0; x < row; ++x) {
            // Left, above and above-left bytes come from decoded output, three bytes being one
            // pixel; outside the picture they count as 0.
            const int a = x >= 3 ? out[x - 3] : 0, b = up ? up[x] : 0, c = up && x >= 3 ? up[x - 3] : 0;
            const int predicted = filter == 0   ? 0
                                  : filter == 1 ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                                : PngDetail::Paeth(a, b, c);
            if (filter > 4) return std::nullopt;
            // The sum wraps modulo 256: 250 + 10 gives 4.
            out[x] = static_cast<uint8_t>(in[x] + predicted);
        }
    }
    return result;
}
#endif

// A file that cannot be opened reads as empty text and so gives nothing.
inline std::optional<RgbImage> ReadPng(const std::string& path) { return DecodePng(ReadText(path)); }

}  // namespace TestSupport
