/*
 * Rebuilds the cached lit runs in one pass over the elements: the runs of all rows go into one
 * flat list, and rowStart_ notes where each row's share begins.
 */
#include "Subunit7/LightStamp.h"

namespace Subunit7 {

void TLightStamp::BuildRuns() const {
    runs_.clear();
    rowStart_.clear();
    const int32_t w = elements_.empty() ? 0 : static_cast<int32_t>(elements_[0] & 0xFFFF);
    const int32_t h = elements_.empty() ? 0 : static_cast<int32_t>(elements_[0] >> 16);
    // A header that does not match the size gets no rows; the blend refuses it.
    const bool matches = elements_.size() == 1 + static_cast<size_t>(w) * static_cast<size_t>(h);
    const int32_t rows = matches ? h : 0;
    rowStart_.reserve(static_cast<size_t>(rows) + 1);
    const uint32_t* element = elements_.data() + 1;
    for (int32_t j = 0; j < rows; ++j, element += w) {
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        for (int32_t i = 0; i < w;) {
            if (element[i] == 0) {
                ++i;
                continue;
            }
            // The columns 0 0 5 7 0 give the single run {2, 4}.
            const int32_t begin = i;
            while (i < w && element[i] != 0) ++i;
            runs_.push_back(Run{begin, i});
        }
    }
    // One offset past the last row, so that RowEnd can read index j + 1 for the last row too.
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    runsValid_ = true;
}

}  // namespace Subunit7
