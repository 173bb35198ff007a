#include "genbitmaps/BmpFile.h"

#include <fstream>
#include <system_error>

namespace GenBitmaps {

namespace {

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Image& image) {
    constexpr std::uint32_t kHeadersSize = 14 + 40;
    constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch
    const auto width = static_cast<std::uint32_t>(image.Width());
    const auto height = static_cast<std::uint32_t>(image.Height());
    const std::uint32_t rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelDataSize = rowSize * height;

    std::vector<std::uint8_t> out;
    out.reserve(kHeadersSize + pixelDataSize);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, kHeadersSize + pixelDataSize);  // file size
    PutLe16(out, 0);                             // reserved
    PutLe16(out, 0);                             // reserved
    PutLe32(out, kHeadersSize);                  // offset of the pixel data

    PutLe32(out, 40);      // info header size
    PutLe32(out, width);   // width
    PutLe32(out, height);  // positive height: rows stored bottom-up
    PutLe16(out, 1);       // planes
    PutLe16(out, 24);      // bits a pixel
    PutLe32(out, 0);       // no compression
    PutLe32(out, pixelDataSize);
    PutLe32(out, kPixelsPerMetre);
    PutLe32(out, kPixelsPerMetre);
    PutLe32(out, 0);  // colours used: none, no palette
    PutLe32(out, 0);  // important colours: all

    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Pixel p = image.At(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (std::uint32_t pad = width * 3; pad < rowSize; ++pad) out.push_back(0);
    }
    return out;
}

// Writes the whole file or reports why not; a partial file is removed.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot create " + path.string();
            return false;
        }
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (file) return true;
    }
    error = "cannot write " + path.string();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace GenBitmaps
