// The one-pass conversion into 32-bit pixels against a per-pixel reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Platform/Presentation.h"

namespace {

using Platform::Layout32;

// What a pixel must become, written the plain way.
uint32_t Expected(const uint8_t* p, bool redLow, const Layout32& layout) {
    // The flag says whether red is the first or the third byte of the source pixel; green is in
    // the middle either way. Bytes 1, 2, 3 with redLow false and the layout {16, 8, 0, 0xFF000000}
    // give red 3, green 2, blue 1, and so 0xFF030201.
    const uint32_t red = redLow ? p[0] : p[2], green = p[1], blue = redLow ? p[2] : p[0];
    return (red << layout.redShift) | (green << layout.greenShift) | (blue << layout.blueShift) | layout.fill;
}

// Goes through the entry point that takes no kernel, and checks each target pixel against Expected
// for the source pixel it was enlarged from.
TEST(PresentationTest, ConversionMatchesThePlainLoopInEveryLayoutAndOrder) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const Layout32 layouts[] = {
        {16, 8, 0, 0xFF000000},   // ARGB8888 / XRGB8888
        {0, 8, 16, 0xFF000000},   // ABGR8888
        {24, 16, 8, 0x000000FF},  // RGBA8888
        {8, 16, 24, 0x000000FF},  // BGRA8888
    };
    for (const Layout32& layout : layouts)
        for (bool redLow : {false, true})
            for (int32_t width : {1, 3, 4, 5, 6, 7, 13, 16, 37, 640})
                for (int32_t scale : {1, 2, 3}) {
                    SCOPED_TRACE(testing::Message() << "red at " << layout.redShift << (redLow ? " red low" : "")
                                                    << " width " << width << " scale " << scale);
                    const int32_t height = 3;
                    // Five spare bytes end each source row, filled with random values like the
                    // rest. A conversion that stepped by width * 3 instead of the pitch would read
                    // them as pixels from the second row on.
                    const int32_t sourcePitch = width * 3 + 5;
                    std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * height);
                    for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
                    const int32_t targetPitch = width * scale * 4 + 8;
                    // The 0xAB filling marks bytes not yet written, which is what the padding
                    // check at the end of each row looks for.
                    std::vector<uint8_t> target(static_cast<size_t>(targetPitch) * height * scale + 4, 0xAB);
                    Platform::Convert24To32Scaled(source.data(), sourcePitch, redLow, target.data(), targetPitch, width,
                                                  height, scale, layout);
                    for (int32_t y = 0; y < height * scale; ++y) {
                        const uint8_t* row = target.data() + static_cast<size_t>(y) * targetPitch;
                        for (int32_t x = 0; x < width * scale; ++x) {
                            uint32_t got;
                            // Copied out as a whole 32-bit value, because the layout's shifts
                            // describe the value and not the order of its bytes in memory.
                            std::memcpy(&got, row + 4 * x, 4);
                            // Each source pixel becomes a block of scale by scale target pixels,
                            // and the integer divisions find the way back. At scale 3, target x 7,
                            // y 4 comes from source column 2, row 1.
                            const uint8_t* p = source.data() + (y / scale) * sourcePitch + (x / scale) * 3;
                            ASSERT_EQ(got, Expected(p, redLow, layout)) << "at " << x << ", " << y;
                        }
                        // The padding after the row's last pixel is not touched.
                        for (int32_t i = width * scale * 4; i < targetPitch; ++i) ASSERT_EQ(row[i], 0xAB);
                    }
                }
}

// Every kernel this processor runs against the plain one on random rows:
// the same bytes everywhere in the target, padding and the rows around the
// picture included.
TEST(PresentationTest, EveryKernelGivesThePlainBytes) {
    using Platform::ConvertKernel;
    std::mt19937 random(11);
    const Layout32 layouts[] = {
        {16, 8, 0, 0xFF000000},  {0, 8, 16, 0xFF000000}, {24, 16, 8, 0x000000FF},
        {8, 16, 24, 0x000000FF}, {16, 8, 0, 0},  // no fill
        {5, 13, 21, 0xFF000000},                 // channels off the byte boundaries
    };
    // Counts the comparisons made, so that a run in which both fast kernels were passed over is
    // not reported as a success.
    int checked = 0;
    for (ConvertKernel kernel : {ConvertKernel::Ssse3, ConvertKernel::Avx2}) {
        // A kernel uses instructions that the processor may lack, so it has to be asked about
        // before it is called.
        if (!Platform::KernelRuns(kernel)) continue;
        for (const Layout32& layout : layouts)
            for (bool redLow : {false, true})
                for (int32_t width : {1, 5, 6, 9, 10, 11, 17, 640})
                    for (int32_t scale : {1, 2, 3, 4, 5, 8, 9}) {
                        SCOPED_TRACE(testing::Message()
                                     << "kernel " << int(kernel) << " red at " << layout.redShift
                                     << (redLow ? " red low" : "") << " width " << width << " scale " << scale);
                        // Two to four rows, so there is at least one step from row to row, and
                        // below it 0 to 7 bytes of source padding, so rows start at varied
                        // alignments.
                        const int32_t height = 2 + int32_t(random() % 3);
                        const int32_t sourcePitch = width * 3 + int32_t(random() % 8);
                        // Exactly the rows' bytes, so a read past the last row's end shows
                        // under the sanitizers.
                        std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * (height - 1) + width * 3);
                        for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
                        // The target's padding is 0 to 16 bytes in steps of four, which keeps the
                        // pitch a whole number of 32-bit pixels.
                        const int32_t targetPitch = width * scale * 4 + 4 * int32_t(random() % 5);
                        // The 8 extra bytes are 4 before the picture and 4 after it, as both calls
                        // are given data() + 4. A write just outside the picture then lands in
                        // memory the comparison sees.
                        std::vector<uint8_t> plain(static_cast<size_t>(targetPitch) * height * scale + 8, 0xCD);
                        // Copied before either conversion runs, so both buffers start from the
                        // same filling and differ afterwards only where the kernels wrote
                        // differently.
                        std::vector<uint8_t> fast = plain;
                        Platform::Convert24To32ScaledWith(ConvertKernel::Plain, source.data(), sourcePitch, redLow,
                                                          plain.data() + 4, targetPitch, width, height, scale, layout);
                        Platform::Convert24To32ScaledWith(kernel, source.data(), sourcePitch, redLow, fast.data() + 4,
                                                          targetPitch, width, height, scale, layout);
                        // Compares the whole buffers, so a stray write into the padding or the
                        // bytes around the picture fails just as a wrong pixel does.
                        ASSERT_EQ(fast, plain);
                        ++checked;
                    }
    }
    if (checked == 0) GTEST_SKIP() << "this processor runs only the plain kernel";
}

}  // namespace
