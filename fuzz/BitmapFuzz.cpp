// libFuzzer target: arbitrary bytes as a bitmap file, all the way into a surface.
#include <cstddef>
#include <cstdint>

#include "DDUtils/BitmapProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DDUtils::ProbeBitmapBytes(data, size);
    return 0;
}
