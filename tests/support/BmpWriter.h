#pragma once
// Builds BMP files in memory for tests and fuzzer seeds. Two layers:
//  - WriteBmp encodes a top-down blue-green-red picture in one of the forms a
//    user may save (palettised, RLE, 16/24/32-bit, bitfields, core header...);
//  - BuildBmp lays out headers, palette and ready-made pixel data, for files
//    whose pixel data a test writes by hand (RLE streams, out-of-range indexes).
// The result keeps its raw bytes and where things are, so a test can corrupt
// any field afterwards.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

namespace TestSupport {

struct Bgr {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    bool operator==(const Bgr&) const = default;
};

// A picture laid out as the decoder returns it: rows from the top, 3 bytes a
// pixel (blue, green, red), no row padding.
struct BgrPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;

    BgrPicture() = default;
    BgrPicture(int32_t width, int32_t height)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {}

    Bgr At(int32_t x, int32_t y) const {
        const size_t at = Offset(x, y);
        return Bgr{Pixels[at], Pixels[at + 1], Pixels[at + 2]};
    }

    void Set(int32_t x, int32_t y, Bgr colour) {
        const size_t at = Offset(x, y);
        Pixels[at] = colour.Blue;
        Pixels[at + 1] = colour.Green;
        Pixels[at + 2] = colour.Red;
    }

private:
    size_t Offset(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) throw std::out_of_range("pixel outside the picture");
        return (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    }
};

namespace BmpCompression {
inline constexpr uint32_t Rgb = 0;
inline constexpr uint32_t Rle8 = 1;
inline constexpr uint32_t Rle4 = 2;
inline constexpr uint32_t Bitfields = 3;
}  // namespace BmpCompression

// Where the fields a test may want to change lie in the file.
namespace BmpField {
inline constexpr size_t Magic = 0;         // 2 bytes, "BM"
inline constexpr size_t FileSize = 2;      // u32
inline constexpr size_t PixelOffset = 10;  // u32
inline constexpr size_t InfoSize = 14;     // u32
// 40-byte and longer headers
inline constexpr size_t Width = 18;        // s32
inline constexpr size_t Height = 22;       // s32, negative for rows from the top
inline constexpr size_t Planes = 26;       // u16
inline constexpr size_t BitCount = 28;     // u16
inline constexpr size_t Compression = 30;  // u32
inline constexpr size_t ImageSize = 34;    // u32
inline constexpr size_t ColoursUsed = 46;  // u32
inline constexpr size_t Masks = 54;        // u32 red, green, blue (and alpha in 56+ byte headers)
// 12-byte core header
inline constexpr size_t CoreWidth = 18;     // u16
inline constexpr size_t CoreHeight = 20;    // u16
inline constexpr size_t CoreBitCount = 24;  // u16
}  // namespace BmpField

// Red, green, blue and alpha masks of common 16- and 32-bit layouts.
using BmpMasks = std::array<uint32_t, 4>;
inline constexpr BmpMasks Masks555{0x7C00, 0x03E0, 0x001F, 0};
inline constexpr BmpMasks Masks1555{0x7C00, 0x03E0, 0x001F, 0x8000};
inline constexpr BmpMasks Masks565{0xF800, 0x07E0, 0x001F, 0};
inline constexpr BmpMasks Masks4444{0x0F00, 0x00F0, 0x000F, 0xF000};
inline constexpr BmpMasks Masks888{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
inline constexpr BmpMasks Masks8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
inline constexpr BmpMasks MasksAbgr8888{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
inline constexpr BmpMasks Masks101010{0x3FF00000, 0x000FFC00, 0x000003FF, 0};

// Everything BuildBmp writes: header fields, palette and pixel data as given.
struct BmpLayout {
    uint32_t InfoHeaderSize = 40;  // 12 (core), 40, 52, 56, 108 or 124
    int32_t Width = 0;             // the core header keeps only 16 bits
    int32_t Height = 0;            // negative for rows from the top
    uint16_t BitsPerPixel = 24;
    uint32_t Compression = BmpCompression::Rgb;
    BmpMasks Masks{};              // after a 40-byte header only with bitfields; always in longer ones
    std::vector<Bgr> Palette;      // 3 bytes an entry under the core header, 4 otherwise
    uint32_t ColoursUsed = 0;      // the header's palette count
    uint32_t GapBeforePixels = 0;  // unused bytes between palette and pixel data
    std::vector<uint8_t> PixelData;
};

struct BmpFile {
    std::vector<uint8_t> Bytes;
    size_t PaletteOffset = 0;
    size_t PixelOffset = 0;

    void PutU8(size_t at, uint8_t value) { Bytes.at(at) = value; }
    void PutU16(size_t at, uint16_t value) {
        PutU8(at, static_cast<uint8_t>(value));
        PutU8(at + 1, static_cast<uint8_t>(value >> 8));
    }
    void PutU32(size_t at, uint32_t value) {
        PutU16(at, static_cast<uint16_t>(value));
        PutU16(at + 2, static_cast<uint16_t>(value >> 16));
    }
    void PutS32(size_t at, int32_t value) { PutU32(at, static_cast<uint32_t>(value)); }
    // Keeps the first `size` bytes, as a truncated download would.
    void Truncate(size_t size) { Bytes.resize(std::min(size, Bytes.size())); }
};

namespace BmpDetail {

inline void AppendU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }
inline void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    AppendU16(out, static_cast<uint16_t>(value));
    AppendU16(out, static_cast<uint16_t>(value >> 16));
}
inline void AppendZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

inline void AppendCoreHeader(std::vector<uint8_t>& out, const BmpLayout& layout) {
    if (layout.Width < 0 || layout.Width > 0xFFFF || layout.Height < 0 || layout.Height > 0xFFFF) {
        throw std::invalid_argument("the core header holds sides of 0..65535 only");
    }
    AppendU32(out, 12);
    AppendU16(out, static_cast<uint16_t>(layout.Width));
    AppendU16(out, static_cast<uint16_t>(layout.Height));
    AppendU16(out, 1);  // planes
    AppendU16(out, layout.BitsPerPixel);
}

inline void AppendInfoHeader(std::vector<uint8_t>& out, const BmpLayout& layout) {
    const uint32_t size = layout.InfoHeaderSize;
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) {
        throw std::invalid_argument("unknown info header size");
    }
    const size_t start = out.size();
    AppendU32(out, size);
    AppendU32(out, static_cast<uint32_t>(layout.Width));
    AppendU32(out, static_cast<uint32_t>(layout.Height));
    AppendU16(out, 1);  // planes
    AppendU16(out, layout.BitsPerPixel);
    AppendU32(out, layout.Compression);
    AppendU32(out, static_cast<uint32_t>(layout.PixelData.size()));
    AppendU32(out, 2835);  // 72 dots an inch, in dots a metre
    AppendU32(out, 2835);
    AppendU32(out, layout.ColoursUsed);
    AppendU32(out, 0);  // important colours: all
    const auto appendColourMasks = [&] {
        for (size_t channel = 0; channel < 3; ++channel) AppendU32(out, layout.Masks[channel]);
    };
    if (size >= 52) appendColourMasks();
    if (size >= 56) AppendU32(out, layout.Masks[3]);
    if (size >= 108) AppendU32(out, 0x73524742);  // colour space "sRGB"
    // The rest (end points, gamma, intent, profile) stays zero.
    AppendZeros(out, start + size - out.size());
    // A 40-byte header has no room for masks: they follow it.
    if (size == 40 && layout.Compression == BmpCompression::Bitfields) appendColourMasks();
}

inline void AppendPalette(std::vector<uint8_t>& out, const BmpLayout& layout) {
    for (const Bgr& colour : layout.Palette) {
        out.push_back(colour.Blue);
        out.push_back(colour.Green);
        out.push_back(colour.Red);
        if (layout.InfoHeaderSize != 12) out.push_back(0);
    }
}

}  // namespace BmpDetail

// Lays out a file: file header, info header (with masks), palette, gap, pixel data.
inline BmpFile BuildBmp(const BmpLayout& layout) {
    using namespace BmpDetail;
    std::vector<uint8_t> info;
    if (layout.InfoHeaderSize == 12) {
        AppendCoreHeader(info, layout);
    } else {
        AppendInfoHeader(info, layout);
    }
    std::vector<uint8_t> palette;
    AppendPalette(palette, layout);

    BmpFile file;
    file.PaletteOffset = 14 + info.size();
    file.PixelOffset = file.PaletteOffset + palette.size() + layout.GapBeforePixels;
    const size_t fileSize = file.PixelOffset + layout.PixelData.size();
    std::vector<uint8_t>& out = file.Bytes;
    out.reserve(fileSize);
    AppendU8(out, 'B');
    AppendU8(out, 'M');
    AppendU32(out, static_cast<uint32_t>(fileSize));
    AppendU32(out, 0);  // reserved
    AppendU32(out, static_cast<uint32_t>(file.PixelOffset));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), palette.begin(), palette.end());
    AppendZeros(out, layout.GapBeforePixels);
    out.insert(out.end(), layout.PixelData.begin(), layout.PixelData.end());
    return file;
}

// How WriteBmp stores a picture. The bit depth and compression pick the form:
// 1/4/8 bits a palette (RLE8 with 8 bits, RLE4 with 4), 16 bits 5-5-5 with
// the top bit set, 24 bits plain, 32 bits with the 4th byte 0xFF, or, with
// bitfields, 16/32 bits laid out by Masks (alpha bits all set).
struct BmpOptions {
    uint16_t BitsPerPixel = 24;
    uint32_t Compression = BmpCompression::Rgb;
    BmpMasks Masks{};
    uint32_t InfoHeaderSize = 40;
    bool TopDown = false;      // negative height, rows from the top
    bool FullPalette = false;  // 2^bpp entries and a colour count of 0 (always so in the core header)
    uint32_t GapBeforePixels = 0;
};

namespace BmpDetail {

// The picture's colours in order of first appearance, and each pixel's index.
struct IndexedPicture {
    std::vector<Bgr> Palette;
    std::vector<uint8_t> Indexes;  // rows from the top
};

inline uint32_t ColourKey(Bgr colour) {
    return uint32_t{colour.Blue} | uint32_t{colour.Green} << 8 | uint32_t{colour.Red} << 16;
}

inline IndexedPicture IndexColours(const BgrPicture& picture, uint16_t bitsPerPixel) {
    IndexedPicture indexed;
    std::map<uint32_t, uint8_t> indexOf;
    const size_t capacity = size_t{1} << bitsPerPixel;
    for (int32_t y = 0; y < picture.Height; ++y) {
        for (int32_t x = 0; x < picture.Width; ++x) {
            const Bgr colour = picture.At(x, y);
            const auto nextIndex = static_cast<uint8_t>(indexed.Palette.size());
            const auto [entry, added] = indexOf.try_emplace(ColourKey(colour), nextIndex);
            if (added) {
                if (indexed.Palette.size() == capacity) {
                    throw std::invalid_argument("too many colours for the bit depth");
                }
                indexed.Palette.push_back(colour);
            }
            indexed.Indexes.push_back(entry->second);
        }
    }
    return indexed;
}

// Rows in file order: from the bottom unless top-down.
inline int32_t PictureRow(const BgrPicture& picture, const BmpOptions& options, int32_t storedRow) {
    return options.TopDown ? storedRow : picture.Height - 1 - storedRow;
}

inline void PadRow(std::vector<uint8_t>& out, size_t rowStart) {
    while ((out.size() - rowStart) % 4 != 0) out.push_back(0);
}

inline std::vector<uint8_t> PackIndexes(const BgrPicture& picture, const BmpOptions& options,
                                        const IndexedPicture& indexed) {
    std::vector<uint8_t> out;
    const int bits = options.BitsPerPixel;
    for (int32_t stored = 0; stored < picture.Height; ++stored) {
        const size_t rowStart = out.size();
        const size_t width = static_cast<size_t>(picture.Width);
        const size_t first = static_cast<size_t>(PictureRow(picture, options, stored)) * width;
        int bitsUsed = 8;
        for (size_t x = 0; x < width; ++x) {
            if (bitsUsed == 8) {
                out.push_back(0);
                bitsUsed = 0;
            }
            bitsUsed += bits;
            out.back() = static_cast<uint8_t>(out.back() | indexed.Indexes[first + x] << (8 - bitsUsed));
        }
        PadRow(out, rowStart);
    }
    return out;
}

// Scales an 8-bit channel to the width of `mask` (repeating its bits when the
// mask is wider) and moves it into place.
inline uint32_t PlaceChannel(uint8_t value, uint32_t mask) {
    if (mask == 0) return 0;
    const int bits = std::popcount(mask);
    uint64_t repeated = 0;
    int filled = 0;
    while (filled < bits) {
        repeated = repeated << 8 | value;
        filled += 8;
    }
    const uint64_t scaled = repeated >> (filled - bits);
    return static_cast<uint32_t>(scaled << std::countr_zero(mask)) & mask;
}

inline BmpMasks EffectiveMasks(const BmpOptions& options) {
    if (options.Compression == BmpCompression::Bitfields) return options.Masks;
    return options.BitsPerPixel == 16 ? Masks1555 : Masks8888;
}

inline std::vector<uint8_t> PackMaskedPixels(const BgrPicture& picture, const BmpOptions& options) {
    const BmpMasks masks = EffectiveMasks(options);
    std::vector<uint8_t> out;
    for (int32_t stored = 0; stored < picture.Height; ++stored) {
        const size_t rowStart = out.size();
        const int32_t y = PictureRow(picture, options, stored);
        for (int32_t x = 0; x < picture.Width; ++x) {
            const Bgr colour = picture.At(x, y);
            const uint32_t pixel = PlaceChannel(colour.Red, masks[0]) | PlaceChannel(colour.Green, masks[1]) |
                                   PlaceChannel(colour.Blue, masks[2]) | masks[3];
            if (options.BitsPerPixel == 16) {
                AppendU16(out, static_cast<uint16_t>(pixel));
            } else {
                AppendU32(out, pixel);
            }
        }
        PadRow(out, rowStart);
    }
    return out;
}

inline std::vector<uint8_t> PackRgb24(const BgrPicture& picture, const BmpOptions& options) {
    std::vector<uint8_t> out;
    for (int32_t stored = 0; stored < picture.Height; ++stored) {
        const size_t rowStart = out.size();
        const int32_t y = PictureRow(picture, options, stored);
        for (int32_t x = 0; x < picture.Width; ++x) {
            const Bgr colour = picture.At(x, y);
            out.insert(out.end(), {colour.Blue, colour.Green, colour.Red});
        }
        PadRow(out, rowStart);
    }
    return out;
}

// Run-length coding of one row of indexes: repeats become encoded runs, and
// stretches of 3 or more changing indexes absolute runs. With 4 bits an
// index, an encoded run of 2 holds two different indexes.
inline void EncodeRleRow(std::vector<uint8_t>& out, std::span<const uint8_t> row, int bits) {
    const size_t width = row.size();
    auto repeatLength = [&](size_t at) {
        size_t length = 1;
        while (at + length < width && length < 255 && row[at + length] == row[at]) ++length;
        return length;
    };
    size_t x = 0;
    while (x < width) {
        const size_t repeat = repeatLength(x);
        if (repeat >= 2) {
            const auto indexes = static_cast<uint8_t>(bits == 4 ? row[x] << 4 | row[x] : row[x]);
            out.insert(out.end(), {static_cast<uint8_t>(repeat), indexes});
            x += repeat;
            continue;
        }
        size_t literal = 1;
        while (x + literal < width && literal < 255 && repeatLength(x + literal) < 2) ++literal;
        if (literal == 2 && bits == 4) {
            out.insert(out.end(), {2, static_cast<uint8_t>(row[x] << 4 | row[x + 1])});
        } else if (literal < 3) {
            // Too short for an absolute run: single pixels.
            for (size_t i = 0; i < literal; ++i) {
                out.insert(out.end(), {1, static_cast<uint8_t>(bits == 4 ? row[x + i] << 4 : row[x + i])});
            }
        } else {
            out.insert(out.end(), {0, static_cast<uint8_t>(literal)});
            const size_t start = out.size();
            for (size_t i = 0; i < literal; ++i) {
                if (bits == 8) {
                    out.push_back(row[x + i]);
                } else if (i % 2 == 0) {
                    out.push_back(static_cast<uint8_t>(row[x + i] << 4));
                } else {
                    out.back() = static_cast<uint8_t>(out.back() | row[x + i]);
                }
            }
            if ((out.size() - start) % 2 != 0) out.push_back(0);
        }
        x += literal;
    }
}

// Every row ends with an end-of-line marker, the last one too, then the
// end-of-bitmap marker follows.
inline std::vector<uint8_t> EncodeRle(const BgrPicture& picture, const BmpOptions& options,
                                      const IndexedPicture& indexed) {
    std::vector<uint8_t> out;
    const size_t width = static_cast<size_t>(picture.Width);
    for (int32_t stored = 0; stored < picture.Height; ++stored) {
        const size_t first = static_cast<size_t>(PictureRow(picture, options, stored)) * width;
        EncodeRleRow(out, std::span(indexed.Indexes).subspan(first, width), options.BitsPerPixel);
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

}  // namespace BmpDetail

// The header fields, palette and pixel data for `picture` in the given form;
// a test may adjust them before BuildBmp.
inline BmpLayout LayoutBmp(const BgrPicture& picture, const BmpOptions& options) {
    using namespace BmpDetail;
    BmpLayout layout;
    layout.InfoHeaderSize = options.InfoHeaderSize;
    layout.Width = picture.Width;
    layout.Height = options.TopDown ? -picture.Height : picture.Height;
    layout.BitsPerPixel = options.BitsPerPixel;
    layout.Compression = options.Compression;
    layout.Masks = options.Compression == BmpCompression::Bitfields ? options.Masks : BmpMasks{};
    layout.GapBeforePixels = options.GapBeforePixels;

    const uint16_t bits = options.BitsPerPixel;
    if (bits == 1 || bits == 4 || bits == 8) {
        const IndexedPicture indexed = IndexColours(picture, bits);
        layout.Palette = indexed.Palette;
        const bool fullPalette = options.FullPalette || options.InfoHeaderSize == 12;
        if (fullPalette) layout.Palette.resize(size_t{1} << bits);
        layout.ColoursUsed = fullPalette ? 0 : static_cast<uint32_t>(indexed.Palette.size());
        const bool runLength =
            options.Compression == BmpCompression::Rle8 || options.Compression == BmpCompression::Rle4;
        layout.PixelData = runLength ? EncodeRle(picture, options, indexed) : PackIndexes(picture, options, indexed);
    } else if (bits == 24) {
        layout.PixelData = PackRgb24(picture, options);
    } else if (bits == 16 || bits == 32) {
        layout.PixelData = PackMaskedPixels(picture, options);
    } else {
        throw std::invalid_argument("WriteBmp writes 1, 4, 8, 16, 24 or 32 bits a pixel");
    }
    return layout;
}

inline BmpFile WriteBmp(const BgrPicture& picture, const BmpOptions& options) {
    return BuildBmp(LayoutBmp(picture, options));
}

}  // namespace TestSupport
