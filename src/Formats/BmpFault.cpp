/*
 * Explains in one sentence why a bitmap cannot be read. The checks go from the outside in:
 * existence, kind, readability, emptiness, signature, then the real size against what the headers
 * promise. Nothing is decoded, so the last sentence is simply what remains when no earlier check
 * matched.
 */
#include "Formats/BmpFault.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace Platform {

namespace {

constexpr uint64_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t CompressionRgb = 0;
constexpr uint32_t CompressionBitfields = 3;
// Enough for both headers; the pixels are not needed to tell the fault.
constexpr std::streamsize HeadBytes = 256;

// Little-endian, with no bounds check: the caller must know that at + 4 bytes are there.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The bytes the headers promise: the file size they state, or the offset of
// the pixels plus the rows of an uncompressed picture, whichever is more.
uint64_t PromisedSize(const std::vector<uint8_t>& head) {
    uint64_t promised = U32(head, 2);
    // The length is tested first because the reads below reach byte 33. For a shorter info header
    // only the stated file size counts.
    if (head.size() < FileHeaderSize + InfoHeaderSize || U32(head, FileHeaderSize) < InfoHeaderSize) return promised;
    const auto width = static_cast<int32_t>(U32(head, 18));
    const auto height = static_cast<int32_t>(U32(head, 22));
    const uint32_t bits = static_cast<uint32_t>(head[28]) | static_cast<uint32_t>(head[29]) << 8;
    const uint32_t compression = U32(head, 30);
    // Run-length rows have no fixed length, so no size can be worked out from the sides.
    if (width <= 0 || height == 0 || (compression != CompressionRgb && compression != CompressionBitfields))
        return promised;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which gives 32 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    // Widened before the minus sign, since INT32_MIN has no positive counterpart in 32 bits.
    const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    return std::max(promised, U32(head, 10) + rowBytes * rows);
}

}  // namespace

std::string WithThousands(unsigned long long value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma never shifts a later position: 1234567 becomes
    // 1234,567, then 1,234,567. Stopping at 0 keeps 123 free of a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string DescribeBmpFault(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // Tested before the error code, which may be set for a missing file as well.
    if (status.type() == fs::file_type::not_found)
        return name + " is missing from " + file.parent_path().string() + ".";
    if (error) return name + " cannot be read: " + error.message() + ".";
    if (status.type() != fs::file_type::regular) return name + " is not a file.";
    const uintmax_t size = fs::file_size(file, error);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(static_cast<size_t>(HeadBytes));
    in.read(reinterpret_cast<char*>(head.data()), HeadBytes);
    // A file shorter than the buffer ends in eof together with a failed read; that is a short
    // head, not an error.
    if (error || (!in && !in.eof())) return name + " cannot be read.";
    head.resize(static_cast<size_t>(in.gcount()));
    if (size == 0) return name + " is empty.";
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') return name + " is not a bitmap file.";
    if (head.size() < FileHeaderSize) return name + " is cut short: " + WithThousands(size) + " bytes.";
    const uint64_t promised = PromisedSize(head);
    if (promised > size)
        return name + " is cut short: " + WithThousands(size) + " of " + WithThousands(promised) + " bytes.";
    return name + " is damaged or a kind of bitmap that cannot be read.";
}

}  // namespace Platform
