#pragma once
// The Windows icon file: the program's icon at the sizes Windows asks for.

#include <cstdint>
#include <vector>

namespace GenBitmaps {

struct IcoImage {
    int size = 0;                   // pixels square, 1 to 256
    std::vector<std::uint8_t> png;  // the picture as a PNG file
};

// A 6-byte header, a 16-byte entry an image, then the images as PNG files
// (Windows Vista and later read PNG-compressed entries at any size).
std::vector<std::uint8_t> EncodeIco(const std::vector<IcoImage>& images);

}  // namespace GenBitmaps
