/*
 * Packs finished PNG pictures into one icon file in memory: a header, a table of entries, then the
 * picture bytes. The table comes before the data it points at, so offsets are worked out from the
 * PNG sizes, and both loops must visit the images in the same order.
 */
#include "genbitmaps/IcoFile.h"

namespace GenBitmaps {

namespace {

// Low byte first, as the icon format is little-endian; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<IcoImage>& images) {
    constexpr std::uint32_t kHeaderSize = 6, kEntrySize = 16;
    std::vector<std::uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<std::uint32_t>(images.size()));
    // The first picture follows the table: with 4 images, 6 + 16 * 4 = 70.
    std::uint32_t offset = kHeaderSize + kEntrySize * static_cast<std::uint32_t>(images.size());
    for (const IcoImage& image : images) {
        const auto side = static_cast<std::uint8_t>(image.size == 256 ? 0 : image.size);  // 0 stands for 256
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        Put16(out, 1);     // colour planes
        Put16(out, 32);    // bits a pixel
        Put32(out, static_cast<std::uint32_t>(image.png.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const IcoImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
    return out;
}

}  // namespace GenBitmaps
