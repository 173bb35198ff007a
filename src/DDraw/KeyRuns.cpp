/*
 * Finds the opaque spans of a rectangle under a colour-key range and keeps them for later calls. A
 * lookup searches the valid entries for the same rectangle and key; a miss fills a slot by walking
 * the pixels row by row. A hit never looks at the pixels, so it is right only while they are
 * unchanged since the build.
 */
#include "DDraw/KeyRuns.h"

#include <cstring>

namespace DDraw {

namespace {

uint32_t PixelValue(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

}  // namespace

void KeyRuns::Packed::Build(const uint8_t* pixels, int32_t pitch, const Area& area, uint32_t low, uint32_t high) {
    runs_.clear();
    rowStart_.clear();
    bytes_.clear();
    rowStart_.reserve(static_cast<size_t>(area.bottom - area.top) + 1);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        // A fully keyed row adds no run, so its start equals the next row's and its range is
        // empty.
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        auto keyed = [&](int32_t at) {
            const uint32_t value = PixelValue(row + 3 * static_cast<ptrdiff_t>(at));
            return value >= low && value <= high;
        };
        int32_t x = area.left;
        while (x < area.right) {
            while (x < area.right && keyed(x)) ++x;
            if (x == area.right) break;
            const int32_t begin = x;
            while (x < area.right && !keyed(x)) ++x;
            // The offset is taken before the bytes go in: if columns 2 to 4 are the first opaque
            // ones, the run is {2, 5, 0} and 9 bytes follow.
            runs_.push_back(Run{begin, x, static_cast<uint32_t>(bytes_.size())});
            bytes_.insert(bytes_.end(), row + 3 * static_cast<ptrdiff_t>(begin), row + 3 * static_cast<ptrdiff_t>(x));
        }
    }
    // One entry past the last row, which RowEnd reads for that row.
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    area_ = area;
    low_ = low;
    high_ = high;
}

const KeyRuns::Packed& KeyRuns::For(const uint8_t* pixels, int32_t pitch, const Area& area, uint32_t low,
                                    uint32_t high) {
    for (size_t i = 0; i < used_; ++i)
        if (packed_[i].Matches(area, low, high)) return packed_[i];
    size_t slot = used_;
    if (used_ < MaxAreas) {
        ++used_;
        if (packed_.size() < used_) packed_.emplace_back();
    } else {
        slot = next_;
        next_ = (next_ + 1) % MaxAreas;
    }
    packed_[slot].Build(pixels, pitch, area, low, high);
    return packed_[slot];
}

}  // namespace DDraw
