#pragma once
// The opaque runs of a surface under a source colour key: for every row,
// the spans of pixels whose value lies outside the key's range. A keyed
// blit then copies whole spans instead of testing each pixel, and skips
// what is keyed out at no cost. Built on the first keyed blit; whoever may
// change the surface's pixels must call Invalidate.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DDraw {

class KeyRuns {
public:
    struct Run {
        int32_t begin;  // first opaque pixel
        int32_t end;    // one past the last
    };

    void Invalidate() { valid_ = false; }
    bool ValidFor(uint32_t low, uint32_t high) const { return valid_ && low == low_ && high == high_; }
    // Scans the pixels; keeps its memory for the next build.
    void Build(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint32_t low, uint32_t high);

    const Run* RowBegin(int64_t y) const { return runs_.data() + rowStart_[static_cast<size_t>(y)]; }
    const Run* RowEnd(int64_t y) const { return runs_.data() + rowStart_[static_cast<size_t>(y) + 1]; }

private:
    std::vector<Run> runs_;
    std::vector<uint32_t> rowStart_;  // row y's runs are [rowStart_[y], rowStart_[y + 1])
    uint32_t low_ = 0;
    uint32_t high_ = 0;
    bool valid_ = false;
};

}  // namespace DDraw
