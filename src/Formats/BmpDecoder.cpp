#include "Formats/BmpDecoder.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "Formats/WholeFile.h"

namespace Platform {

namespace {

constexpr uint32_t CompressionRgb = 0;
constexpr uint32_t CompressionRle8 = 1;
constexpr uint32_t CompressionRle4 = 2;
constexpr uint32_t CompressionBitfields = 3;

constexpr uint64_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint64_t SeparateMasksSize = 12;  // red, green, blue masks after a 40-byte header

constexpr uint8_t RleEscape = 0;
constexpr uint8_t RleEndOfLine = 0;
constexpr uint8_t RleEndOfBitmap = 1;
constexpr uint8_t RleDelta = 2;

constexpr size_t MaxFileBytes = size_t{256} * 1024 * 1024;

// ---------------------------------------------------------------------------
// Bounds-checked reading

// The `count` bytes at `offset`, or nothing when they do not all lie in `bytes`.
std::optional<std::span<const uint8_t>> Slice(std::span<const uint8_t> bytes, uint64_t offset, uint64_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) return std::nullopt;
    return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
}

// Reads little-endian values one after another. A read past the end yields
// zero and marks the cursor failed, so a parser can read a group of fields and
// check once before it uses any of them.
class ByteCursor {
public:
    ByteCursor(std::span<const uint8_t> bytes, uint64_t position) : bytes_(bytes) {
        if (position <= bytes_.size()) {
            position_ = static_cast<size_t>(position);
        } else {
            Fail();
        }
    }

    bool Failed() const { return failed_; }

    uint8_t U8() {
        if (!Has(1)) {
            Fail();
            return 0;
        }
        return bytes_[position_++];
    }

    uint16_t U16() {
        const uint16_t low = U8();
        const uint16_t high = U8();
        return static_cast<uint16_t>(low | high << 8);
    }

    uint32_t U32() {
        const uint32_t low = U16();
        const uint32_t high = U16();
        return low | high << 16;
    }

    int32_t S32() { return static_cast<int32_t>(U32()); }

    void Skip(size_t count) {
        if (!Has(count)) {
            Fail();
            return;
        }
        position_ += count;
    }

private:
    bool Has(size_t count) const { return !failed_ && count <= bytes_.size() - position_; }

    void Fail() {
        failed_ = true;
        position_ = bytes_.size();
    }

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

// Reads palette indexes of 1, 4 or 8 bits, the most significant bits of each
// byte first. Bytes are taken from the cursor only when needed, so reading
// `n` indexes consumes exactly the bytes that hold them.
class IndexReader {
public:
    IndexReader(ByteCursor& bytes, int bitsPerIndex) : bytes_(bytes), bitsPerIndex_(bitsPerIndex) {}

    uint8_t Next() {
        if (bitsLeft_ == 0) {
            current_ = bytes_.U8();
            bitsLeft_ = 8;
        }
        bitsLeft_ -= bitsPerIndex_;
        return static_cast<uint8_t>((current_ >> bitsLeft_) & ((1u << bitsPerIndex_) - 1));
    }

private:
    ByteCursor& bytes_;
    int bitsPerIndex_;
    uint8_t current_ = 0;
    int bitsLeft_ = 0;
};

// ---------------------------------------------------------------------------
// Headers

using Colour = std::array<uint8_t, 3>;  // blue, green, red
using Palette = std::vector<Colour>;

struct BmpHeader {
    uint64_t PixelOffset = 0;
    uint32_t InfoSize = 0;
    int64_t Width = 0;
    int64_t Height = 0;  // number of rows, positive once read
    bool TopDown = false;
    uint16_t BitsPerPixel = 0;
    uint32_t Compression = CompressionRgb;
    uint32_t ColoursUsed = 0;
    std::array<uint32_t, 3> Masks{};  // red, green, blue; read for bitfields only
    uint64_t HeadersEnd = 0;          // first byte after headers and masks, where a palette starts
};

bool IsKnownInfoSize(uint32_t size) {
    return size == CoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The old core header: 16-bit unsigned sides, rows always from the bottom, no compression.
void ReadCoreFields(ByteCursor& cursor, BmpHeader& header) {
    header.Width = cursor.U16();
    header.Height = cursor.U16();
    cursor.Skip(2);  // planes
    header.BitsPerPixel = cursor.U16();
    header.HeadersEnd = FileHeaderSize + CoreHeaderSize;
}

// The 40-byte info header and its longer successors, which share its first 40
// bytes. Bitfield masks come right after those 40 bytes either way: inside the
// longer headers, or as 12 extra bytes after a plain 40-byte one.
void ReadInfoFields(ByteCursor& cursor, BmpHeader& header) {
    header.Width = cursor.S32();
    const int64_t height = cursor.S32();
    cursor.Skip(2);  // planes
    header.BitsPerPixel = cursor.U16();
    header.Compression = cursor.U32();
    cursor.Skip(12);  // image size and resolution: not needed to decode
    header.ColoursUsed = cursor.U32();
    cursor.Skip(4);  // important colours
    if (header.Compression == CompressionBitfields) {
        for (uint32_t& mask : header.Masks) mask = cursor.U32();
    }
    // A negative height means rows are stored from the top. INT32_MIN turns into
    // 2^31 rows here, which the size limits reject.
    header.TopDown = height < 0;
    header.Height = header.TopDown ? -height : height;
    const bool separateMasks = header.InfoSize == InfoHeaderSize && header.Compression == CompressionBitfields;
    header.HeadersEnd = FileHeaderSize + header.InfoSize + (separateMasks ? SeparateMasksSize : 0);
}

std::optional<BmpHeader> ReadHeaders(std::span<const uint8_t> file) {
    BmpHeader header;
    ByteCursor cursor(file, 0);
    const uint8_t magic1 = cursor.U8();
    const uint8_t magic2 = cursor.U8();
    cursor.Skip(8);  // file size and reserved words: often wrong in real files, and not needed
    header.PixelOffset = cursor.U32();
    header.InfoSize = cursor.U32();
    if (cursor.Failed() || magic1 != 'B' || magic2 != 'M' || !IsKnownInfoSize(header.InfoSize)) return std::nullopt;
    if (header.InfoSize == CoreHeaderSize) {
        ReadCoreFields(cursor, header);
    } else {
        ReadInfoFields(cursor, header);
    }
    if (cursor.Failed()) return std::nullopt;
    return header;
}

bool HasAcceptedSize(const BmpHeader& header) {
    return header.Width > 0 && header.Height > 0 && header.Width <= MaxBitmapSide && header.Height <= MaxBitmapSide &&
           header.Width * header.Height <= MaxBitmapPixels;
}

bool IsContiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Each mask must be one run of bits inside the pixel, no two may share a bit,
// and at least one channel must be present.
bool AreUsableMasks(const std::array<uint32_t, 3>& masks, uint16_t bitsPerPixel) {
    const uint64_t pixelBits = (uint64_t{1} << bitsPerPixel) - 1;
    for (const uint32_t mask : masks) {
        if (mask > pixelBits || !IsContiguous(mask)) return false;
    }
    const auto [red, green, blue] = masks;
    const bool overlap = (red & green) != 0 || (red & blue) != 0 || (green & blue) != 0;
    return !overlap && (red | green | blue) != 0;
}

bool IsSupportedFormat(const BmpHeader& header) {
    const uint16_t bits = header.BitsPerPixel;
    switch (header.Compression) {
        case CompressionRgb: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case CompressionRle8: return bits == 8 && !header.TopDown;
        case CompressionRle4: return bits == 4 && !header.TopDown;
        case CompressionBitfields: return (bits == 16 || bits == 32) && AreUsableMasks(header.Masks, bits);
        default: return false;
    }
}

bool IsPaletted(const BmpHeader& header) { return header.BitsPerPixel <= 8; }

bool IsRunLength(const BmpHeader& header) {
    return header.Compression == CompressionRle8 || header.Compression == CompressionRle4;
}

// The palette follows the headers and must end before the pixel data starts.
// The core header always has 2^bpp three-byte entries; the others have
// ColoursUsed four-byte entries, or 2^bpp when that count is zero.
std::optional<Palette> ReadPalette(std::span<const uint8_t> file, const BmpHeader& header) {
    if (!IsPaletted(header)) return Palette{};
    const uint32_t capacity = uint32_t{1} << header.BitsPerPixel;
    const uint32_t count = header.ColoursUsed == 0 ? capacity : header.ColoursUsed;
    if (count > capacity) return std::nullopt;
    const uint64_t entrySize = header.InfoSize == CoreHeaderSize ? 3 : 4;
    if (header.HeadersEnd + count * entrySize > header.PixelOffset) return std::nullopt;

    Palette palette(count);
    ByteCursor cursor(file, header.HeadersEnd);
    for (Colour& colour : palette) {
        for (uint8_t& channel : colour) channel = cursor.U8();
        if (entrySize == 4) cursor.Skip(1);
    }
    if (cursor.Failed()) return std::nullopt;
    return palette;
}

// ---------------------------------------------------------------------------
// Pixels

// The picture being decoded, rows from the top. Callers keep x and row inside it.
class Canvas {
public:
    Canvas(int64_t width, int64_t height, Colour background)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width * height * 3)) {
        // The vector starts out black already.
        if (background == Colour{}) return;
        for (size_t i = 0; i < pixels_.size(); i += 3) {
            pixels_[i] = background[0];
            pixels_[i + 1] = background[1];
            pixels_[i + 2] = background[2];
        }
    }

    void Set(int64_t x, int64_t row, const Colour& colour) {
        const size_t at = static_cast<size_t>((row * width_ + x) * 3);
        pixels_[at] = colour[0];
        pixels_[at + 1] = colour[1];
        pixels_[at + 2] = colour[2];
    }

    uint8_t* Row(int64_t row) { return pixels_.data() + static_cast<size_t>(row * width_ * 3); }

    DecodedBitmap Finish() && {
        return DecodedBitmap{static_cast<int32_t>(width_), static_cast<int32_t>(height_), std::move(pixels_)};
    }

private:
    int64_t width_;
    int64_t height_;
    std::vector<uint8_t> pixels_;
};

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits.
class ChannelMask {
public:
    explicit ChannelMask(uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), bits_(std::popcount(mask)) {}

    uint8_t Extract(uint32_t pixel) const {
        if (bits_ == 0) return 0;
        const uint32_t value = (pixel & mask_) >> shift_;
        if (bits_ >= 8) return static_cast<uint8_t>(value >> (bits_ - 8));
        // Fewer than 8 bits: spread 0..max over 0..255, rounding to nearest.
        const uint32_t max = (uint32_t{1} << bits_) - 1;
        return static_cast<uint8_t>((value * 255 + max / 2) / max);
    }

private:
    uint32_t mask_;
    int shift_;
    int bits_;
};

struct ChannelMasks {
    ChannelMask Red;
    ChannelMask Green;
    ChannelMask Blue;
};

// Uncompressed 16-bit pixels are 5-5-5 and 32-bit ones blue, green, red and an
// ignored byte, unless the file gives its own masks.
ChannelMasks MasksFor(const BmpHeader& header) {
    if (header.Compression == CompressionBitfields) {
        return {ChannelMask(header.Masks[0]), ChannelMask(header.Masks[1]), ChannelMask(header.Masks[2])};
    }
    if (header.BitsPerPixel == 16) return {ChannelMask(0x7C00), ChannelMask(0x03E0), ChannelMask(0x001F)};
    return {ChannelMask(0x00FF0000), ChannelMask(0x0000FF00), ChannelMask(0x000000FF)};
}

struct PixelFormat {
    int64_t Width = 0;
    uint16_t BitsPerPixel = 0;
    Palette Colours;
    ChannelMasks Masks;
};

bool DecodePalettedRow(ByteCursor& bytes, const PixelFormat& format, Canvas& canvas, int64_t row) {
    IndexReader indexes(bytes, format.BitsPerPixel);
    for (int64_t x = 0; x < format.Width; ++x) {
        const uint8_t index = indexes.Next();
        if (index >= format.Colours.size()) return false;
        canvas.Set(x, row, format.Colours[index]);
    }
    return !bytes.Failed();
}

bool DecodeRgbRow(ByteCursor& bytes, const PixelFormat& format, Canvas& canvas, int64_t row) {
    for (int64_t x = 0; x < format.Width; ++x) {
        Colour colour{};
        for (uint8_t& channel : colour) channel = bytes.U8();
        canvas.Set(x, row, colour);
    }
    return !bytes.Failed();
}

bool DecodeMaskedRow(ByteCursor& bytes, const PixelFormat& format, Canvas& canvas, int64_t row) {
    for (int64_t x = 0; x < format.Width; ++x) {
        const uint32_t pixel = format.BitsPerPixel == 16 ? bytes.U16() : bytes.U32();
        const ChannelMasks& masks = format.Masks;
        canvas.Set(x, row, Colour{masks.Blue.Extract(pixel), masks.Green.Extract(pixel), masks.Red.Extract(pixel)});
    }
    return !bytes.Failed();
}

bool DecodeRow(std::span<const uint8_t> stored, const PixelFormat& format, Canvas& canvas, int64_t row) {
    ByteCursor bytes(stored, 0);
    switch (format.BitsPerPixel) {
        case 1:
        case 4:
        case 8: return DecodePalettedRow(bytes, format, canvas, row);
        case 24:
            // Stored as we keep it, blue green red: the row as it is.
            if (stored.size() >= static_cast<size_t>(format.Width) * 3) {
                std::memcpy(canvas.Row(row), stored.data(), static_cast<size_t>(format.Width) * 3);
                return true;
            }
            return DecodeRgbRow(bytes, format, canvas, row);
        case 16:
        case 32: return DecodeMaskedRow(bytes, format, canvas, row);
        default: return false;
    }
}

// Rows are padded to 4 bytes. The last row may lack its padding, since some
// writers stop at its last pixel; everything before that must be present.
std::optional<DecodedBitmap> DecodeUncompressed(std::span<const uint8_t> file, const BmpHeader& header,
                                                Palette palette) {
    const int64_t rowBits = header.Width * header.BitsPerPixel;
    const int64_t rowBytes = (rowBits + 7) / 8;
    const int64_t stride = (rowBits + 31) / 32 * 4;
    const int64_t dataSize = stride * (header.Height - 1) + rowBytes;
    if (!Slice(file, header.PixelOffset, static_cast<uint64_t>(dataSize))) return std::nullopt;

    const PixelFormat format{header.Width, header.BitsPerPixel, std::move(palette), MasksFor(header)};
    Canvas canvas(header.Width, header.Height, Colour{});
    for (int64_t stored = 0; stored < header.Height; ++stored) {
        const auto bytes =
            Slice(file, header.PixelOffset + static_cast<uint64_t>(stored * stride), static_cast<uint64_t>(rowBytes));
        const int64_t row = header.TopDown ? stored : header.Height - 1 - stored;
        if (!bytes || !DecodeRow(*bytes, format, canvas, row)) return std::nullopt;
    }
    return std::move(canvas).Finish();
}

// Run-length data, 8 bits (RLE8) or 4 bits (RLE4) an index, rows from the
// bottom. Pixels the stream never sets keep palette entry 0. A run or move
// that leaves the row or the picture is an error, and so is a stream that
// stops before its end-of-bitmap marker: we take that for a truncated file
// rather than guess at the missing pixels.
class RleDecoder {
public:
    RleDecoder(std::span<const uint8_t> file, const BmpHeader& header, Palette palette)
        : stream_(file, header.PixelOffset),
          bitsPerIndex_(header.BitsPerPixel),
          width_(header.Width),
          height_(header.Height),
          palette_(std::move(palette)),
          canvas_(header.Width, header.Height, palette_[0]) {}

    std::optional<DecodedBitmap> Decode() && {
        // Every pass consumes at least two bytes, so the loop ends with the data.
        while (true) {
            const uint8_t count = stream_.U8();
            const uint8_t value = stream_.U8();
            if (stream_.Failed()) return std::nullopt;
            if (count != RleEscape) {
                if (!PaintEncodedRun(count, value)) return std::nullopt;
            } else if (value == RleEndOfBitmap) {
                return std::move(canvas_).Finish();
            } else if (value == RleEndOfLine) {
                if (!MoveTo(0, y_ + 1)) return std::nullopt;
            } else if (value == RleDelta) {
                const uint8_t right = stream_.U8();
                const uint8_t up = stream_.U8();
                if (stream_.Failed() || !MoveTo(x_ + right, y_ + up)) return std::nullopt;
            } else if (!PaintAbsoluteRun(value)) {
                return std::nullopt;
            }
        }
    }

private:
    // `count` pixels from one byte: RLE8 repeats its index, RLE4 alternates
    // between its high and low nibble.
    bool PaintEncodedRun(uint8_t count, uint8_t indexes) {
        if (!FitsInRow(count)) return false;
        for (int i = 0; i < count; ++i) {
            if (!Paint(EncodedIndex(indexes, i))) return false;
        }
        return true;
    }

    uint8_t EncodedIndex(uint8_t indexes, int pixel) const {
        if (bitsPerIndex_ == 8) return indexes;
        const bool highNibble = pixel % 2 == 0;
        return static_cast<uint8_t>(highNibble ? indexes >> 4 : indexes & 0x0F);
    }

    // `count` literal indexes, their bytes padded to an even number.
    bool PaintAbsoluteRun(uint8_t count) {
        if (!FitsInRow(count)) return false;
        IndexReader indexes(stream_, bitsPerIndex_);
        for (int i = 0; i < count; ++i) {
            const uint8_t index = indexes.Next();
            if (stream_.Failed() || !Paint(index)) return false;
        }
        const int bytesUsed = (count * bitsPerIndex_ + 7) / 8;
        if (bytesUsed % 2 != 0) stream_.Skip(1);
        return !stream_.Failed();
    }

    bool FitsInRow(int count) const { return y_ < height_ && x_ + count <= width_; }

    // A position may be just past the last pixel of a row or just above the top row.
    bool MoveTo(int64_t x, int64_t y) {
        if (x > width_ || y > height_) return false;
        x_ = x;
        y_ = y;
        return true;
    }

    bool Paint(uint8_t index) {
        if (index >= palette_.size()) return false;
        canvas_.Set(x_, height_ - 1 - y_, palette_[index]);
        ++x_;
        return true;
    }

    ByteCursor stream_;
    int bitsPerIndex_;
    int64_t width_;
    int64_t height_;
    Palette palette_;
    Canvas canvas_;
    int64_t x_ = 0;
    int64_t y_ = 0;  // rows counted from the bottom
};

}  // namespace

std::optional<DecodedBitmap> DecodeBmp(std::span<const uint8_t> file) {
    const std::optional<BmpHeader> header = ReadHeaders(file);
    if (!header || !HasAcceptedSize(*header) || !IsSupportedFormat(*header)) return std::nullopt;
    if (header->PixelOffset < header->HeadersEnd || header->PixelOffset >= file.size()) return std::nullopt;
    std::optional<Palette> palette = ReadPalette(file, *header);
    if (!palette) return std::nullopt;
    if (IsRunLength(*header)) return RleDecoder(file, *header, std::move(*palette)).Decode();
    return DecodeUncompressed(file, *header, std::move(*palette));
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    return ReadWholeFile(path, MaxFileBytes, FileKinds::RegularOnly);
}

bool ReadWholeFileInto(const std::string& path, std::vector<uint8_t>& bytes) {
    return ReadWholeFileInto(path, MaxFileBytes, FileKinds::RegularOnly, bytes);
}

}  // namespace Platform
