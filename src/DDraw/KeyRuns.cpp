#include "DDraw/KeyRuns.h"

#include <cstddef>

namespace DDraw {

namespace {

uint32_t PixelValue(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

}  // namespace

void KeyRuns::Build(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint32_t low,
                    uint32_t high) {
    runs_.clear();
    rowStart_.clear();
    rowStart_.reserve(static_cast<size_t>(height) + 1);
    const uint8_t* row = pixels;
    for (int32_t y = 0; y < height; ++y, row += pitch) {
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        int32_t x = 0;
        while (x < width) {
            auto keyed = [&](int32_t at) {
                const uint32_t value = PixelValue(row + 3 * static_cast<ptrdiff_t>(at));
                return value >= low && value <= high;
            };
            while (x < width && keyed(x)) ++x;
            if (x == width) break;
            const int32_t begin = x;
            while (x < width && !keyed(x)) ++x;
            runs_.push_back(Run{begin, x});
        }
    }
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    low_ = low;
    high_ = high;
    valid_ = true;
}

}  // namespace DDraw
