#pragma once
// Loads one bitmap file's bytes the way the program loads Test1.BMP, through
// LoadImageA, LoadBitmapSurface and the surface's pixels; used by the fuzzer
// and by the tests that replay its findings.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Probe {

// The sum of the surface's pixel bytes when the bytes became a surface,
// nothing when they were rejected. Never throws.
std::optional<uint32_t> ProbeBitmapBytes(const uint8_t* data, size_t size);

}  // namespace Probe
