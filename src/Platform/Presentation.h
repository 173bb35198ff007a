#pragma once
// The conversion of a shown picture's 3-byte rows into the 32-bit pixels
// displays have natively, in one pass at memory speed; kept apart from any
// window system so it can be tested against a plain loop.

#include <cstdint>

namespace Platform {

// A 32-bit pixel layout: where each channel sits in the little-endian word,
// as a shift, and what the remaining byte holds.
struct Layout32 {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    uint32_t fill = 0xFF000000;  // the bits no channel uses (alpha opaque)
};

// Converts rows of 3-byte pixels into 32-bit pixels of the given layout.
// redLow says whether red is byte 0 (else byte 2) of the source pixels.
void Convert24To32(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                   int32_t width, int32_t height, const Layout32& layout);

// The same, each pixel shown as a square of scale x scale pixels.
void Convert24To32Scaled(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                         int32_t width, int32_t height, int32_t scale, const Layout32& layout);

// The ways of converting. Convert24To32Scaled takes the fastest this
// processor runs; each gives the same bytes as Plain.
enum class ConvertKernel {
    Plain,  // a row at a time, spread and copied: every processor
    Ssse3,  // byte shuffles writing all of a source row's output rows at once
    Avx2,   // the same, eight pixels at a time
};
bool KernelRuns(ConvertKernel kernel);
void Convert24To32ScaledWith(ConvertKernel kernel, const uint8_t* source, int32_t sourcePitch, bool redLow,
                             uint8_t* target, int32_t targetPitch, int32_t width, int32_t height, int32_t scale,
                             const Layout32& layout);

}  // namespace Platform
