#include "Platform/Frame.h"

namespace Platform {

bool DisplayFrame::Usable() const {
    return pixels != nullptr && width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           pitch >= width * 3;
}

void DisplayFrame::ToRgb(std::vector<uint8_t>& rgb) const {
    if (!Usable()) {
        rgb.clear();
        return;
    }
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    CopyChannels(rgb.data(), 3);
}

void DisplayFrame::ToRgbx(uint8_t* target) const {
    if (Usable()) CopyChannels(target, 4);
}

void DisplayFrame::CopyChannels(uint8_t* target, size_t targetBytesPerPixel) const {
    const int red = RedByte(redMask);
    const int blue = 2 - red;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* to = target + static_cast<size_t>(y) * static_cast<size_t>(width) * targetBytesPerPixel;
        for (int32_t x = 0; x < width; ++x, from += 3, to += targetBytesPerPixel) {
            to[0] = from[red];
            to[1] = from[1];
            to[2] = from[blue];
        }
    }
}

}  // namespace Platform
