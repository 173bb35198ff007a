#pragma once
// The light stamp: element 0 holds the width in the low 16 bits and the
// height in the high 16 bits, then come width x height pixel values row by
// row. Beside the elements it keeps each row's lit runs (the spans of
// non-zero elements), built on first use and forgotten whenever an element
// changes, so a blend adds light run by run without scanning the shape.
// Elements change only through Set and assign, which keeps the runs honest.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Subunit7 {

class TLightStamp {
public:
    struct Run {
        int32_t begin;  // first lit column
        int32_t end;    // one past the last
    };

    TLightStamp() = default;
    explicit TLightStamp(size_t count, uint32_t value = 0) : elements_(count, value) {}
    TLightStamp(std::initializer_list<uint32_t> elements) : elements_(elements) {}

    void assign(size_t count, uint32_t value) {
        elements_.assign(count, value);
        runsValid_ = false;
    }
    void clear() {
        elements_.clear();
        runsValid_ = false;
    }
    void Set(size_t at, uint32_t value) {
        elements_[at] = value;
        runsValid_ = false;
    }
    uint32_t operator[](size_t at) const { return elements_[at]; }
    size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const uint32_t* data() const { return elements_.data(); }

    // Row j's lit runs, for a stamp whose header matches its size.
    const Run* RowBegin(int32_t j) const {
        KeepRuns();
        return runs_.data() + rowStart_[static_cast<size_t>(j)];
    }
    const Run* RowEnd(int32_t j) const {
        KeepRuns();
        return runs_.data() + rowStart_[static_cast<size_t>(j) + 1];
    }

private:
    void KeepRuns() const {
        if (!runsValid_) BuildRuns();
    }
    void BuildRuns() const;

    std::vector<uint32_t> elements_;
    mutable std::vector<Run> runs_;
    mutable std::vector<uint32_t> rowStart_;  // row j's runs are [rowStart_[j], rowStart_[j + 1])
    mutable bool runsValid_ = false;
};

}  // namespace Subunit7
