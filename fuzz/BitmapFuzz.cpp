// libFuzzer target: arbitrary bytes as a bitmap file, all the way into a surface.
#include <cstddef>
#include <cstdint>

#include "BitmapProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Probe::ProbeBitmapBytes(data, size);
    return 0;
}
