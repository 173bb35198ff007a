/*
 * Checks shown frames, converts them to red, green, blue and keeps packed copies. Both conversions
 * run through CopyChannels, which relies on Usable() having passed. A KeptFrame keeps the source's
 * pixel order, and the frame it hands out points into its own bytes, so it is good only until the
 * next Keep or Resize.
 */
#include "Platform/Frame.h"

#include <cstring>

namespace Platform {

bool DisplayFrame::Usable() const {
    // The sides are limited before the pitch is tested, so width * 3 is at most 12288 and cannot
    // overflow.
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
    // Green is byte 1 in both orders; red at 2 puts blue at 0.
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

bool KeptFrame::Keep(const DisplayFrame& frame) {
    if (!frame.Usable()) {
        Forget();
        return false;
    }
    Resize(frame.width, frame.height, frame.redMask);
    // The source's pitch may be wider than its pixels: at width 100 and pitch 304, each row copies
    // 300 bytes and skips 4.
    const size_t rowBytes = static_cast<size_t>(frame.width) * 3;
    for (int32_t y = 0; y < frame.height; ++y)
        std::memcpy(bytes_.data() + static_cast<size_t>(y) * rowBytes,
                    frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch, rowBytes);
    return true;
}

void KeptFrame::Resize(int32_t width, int32_t height, uint32_t redMask) {
    bytes_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    width_ = width;
    height_ = height;
    redMask_ = redMask;
}

DisplayFrame KeptFrame::Frame() const {
    if (!Held()) return DisplayFrame{};
    return DisplayFrame{bytes_.data(), width_, height_, width_ * 3, redMask_};
}

}  // namespace Platform
