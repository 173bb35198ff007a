#pragma once
// Told about every frame the form makes: traces, recordings, the course of
// a scripted run, benchmarks and tests.

#include <cstdint>

namespace MainUnt7 {

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void FrameBegin(uint32_t frame) = 0;
    virtual void FrameEnd(uint32_t frame) = 0;
};

}  // namespace MainUnt7
