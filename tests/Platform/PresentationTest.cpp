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

// A target between canary bytes: it starts on 32 bytes, or 4 past, so both
// the streamed stores and their fallback for a misaligned target are met.
struct Canvas {
    Canvas(size_t size, bool aligned) : bytes(size + 96, 0xCD), size(size) {
        const size_t misaligned = reinterpret_cast<uintptr_t>(bytes.data()) % 32;
        start = bytes.data() + 32 + (32 - misaligned) % 32 + (aligned ? 0 : 4);
    }
    // The target with 28 canary bytes on either side.
    std::vector<uint8_t> Around() const { return std::vector<uint8_t>(start - 28, start + size + 28); }
    std::vector<uint8_t> bytes;
    size_t size;
    uint8_t* start;
};

// A target's pitch: rows on 32 bytes when it is to be aligned.
int32_t PitchFor(int32_t rowBytes, bool aligned, std::mt19937& random) {
    if (aligned) return (rowBytes + 31) / 32 * 32 + 32 * int32_t(random() % 2);
    return rowBytes + 4 * int32_t(random() % 5);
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

// Every kernel this processor runs against the plain one on random rows,
// its stores cached or streamed: the same bytes everywhere in the target,
// padding and the bytes around the picture included.
TEST(PresentationTest, EveryKernelGivesThePlainBytes) {
    using Platform::ConvertKernel;
    std::mt19937 random(11);
    const Layout32 layouts[] = {
        {16, 8, 0, 0xFF000000},  {0, 8, 16, 0xFF000000}, {24, 16, 8, 0x000000FF},
        {8, 16, 24, 0x000000FF}, {16, 8, 0, 0},  // no fill
        {5, 13, 21, 0xFF000000},                 // channels off the byte boundaries
    };
    int checked = 0;
    using Platform::Stores;
    for (ConvertKernel kernel : {ConvertKernel::Ssse3, ConvertKernel::Avx2}) {
        if (!Platform::KernelRuns(kernel)) continue;
        for (Stores stores : {Stores::Cached, Stores::Streamed})
            for (const Layout32& layout : layouts)
                for (bool redLow : {false, true})
                    for (int32_t width : {1, 5, 6, 9, 10, 11, 17, 640})
                        for (int32_t scale : {1, 2, 3, 4, 5, 8, 9}) {
                            const bool aligned = stores == Stores::Streamed && random() % 4 != 0;
                            SCOPED_TRACE(testing::Message()
                                         << "kernel " << int(kernel) << " streamed " << (stores == Stores::Streamed)
                                         << (aligned ? " aligned" : "") << " red at " << layout.redShift
                                         << (redLow ? " red low" : "") << " width " << width << " scale " << scale);
                            const int32_t height = 2 + int32_t(random() % 3);
                            const int32_t sourcePitch = width * 3 + int32_t(random() % 8);
                            // Exactly the rows' bytes, so a read past the last row's end shows
                            // under the sanitizers.
                            std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * (height - 1) + width * 3);
                            for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
                            const int32_t targetPitch = PitchFor(width * scale * 4, aligned, random);
                            const size_t size = static_cast<size_t>(targetPitch) * height * scale;
                            Canvas plain(size, aligned), fast(size, aligned);
                            Platform::Convert24To32ScaledWith(ConvertKernel::Plain, source.data(), sourcePitch, redLow,
                                                              plain.start, targetPitch, width, height, scale, layout);
                            Platform::Convert24To32ScaledWith(kernel, source.data(), sourcePitch, redLow, fast.start,
                                                              targetPitch, width, height, scale, layout, stores);
                            ASSERT_EQ(fast.Around(), plain.Around());
                            ++checked;
                        }
    }
    if (checked == 0) GTEST_SKIP() << "this processor runs only the plain kernel";
}

// --- fitted scales -------------------------------------------------------------------

std::vector<uint8_t> RandomRows(std::mt19937& random, int32_t pitch, int32_t width, int32_t height) {
    // Exactly the rows' bytes, so a read past the last row's end shows under
    // the sanitizers.
    std::vector<uint8_t> rows(static_cast<size_t>(pitch) * (height - 1) + static_cast<size_t>(width) * 3);
    for (uint8_t& byte : rows) byte = static_cast<uint8_t>(random());
    return rows;
}

// At a whole multiple the nearest pixel of every output pixel is the one the
// whole-scale conversion spreads there.
TEST(PresentationTest, AFitAtAWholeMultipleIsTheWholeScale) {
    std::mt19937 random(5);
    const Layout32 layout;
    for (int32_t width : {7, 640})
        for (int32_t scale : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " scale " << scale);
            const int32_t height = 5, pitch = width * 3;
            const std::vector<uint8_t> source = RandomRows(random, pitch, width, height);
            const int32_t targetPitch = width * scale * 4;
            std::vector<uint8_t> whole(static_cast<size_t>(targetPitch) * height * scale), fitted = whole;
            Platform::Convert24To32ScaledWith(Platform::ConvertKernel::Plain, source.data(), pitch, false, whole.data(),
                                              targetPitch, width, height, scale, layout);
            const Platform::FitPlan plan(width, height, width * scale, height * scale);
            Platform::Convert24To32FittedWith(Platform::ConvertKernel::Plain, plan, source.data(), pitch, false,
                                              fitted.data(), targetPitch, layout);
            ASSERT_EQ(fitted, whole);
        }
}

// Every kernel this processor runs against the plain one on random rows,
// its stores cached or streamed, at the scales displays give (1.6 on 1024 x 768, 2.25 on 1920 x 1080), odd
// ones, shrinking ones and sizes around the groups of four: the same bytes
// everywhere in the target, the padding after each row and the bytes around
// the picture included.
TEST(PresentationTest, EveryKernelFitsAsThePlainOne) {
    using Platform::ConvertKernel;
    std::mt19937 random(13);
    const Layout32 layouts[] = {
        {16, 8, 0, 0xFF000000},
        {0, 8, 16, 0xFF000000},
        {24, 16, 8, 0x000000FF},
        {5, 13, 21, 0xFF000000},  // channels off the byte boundaries: the plain way
    };
    struct Fit {
        int32_t width, height, outWidth, outHeight;
    };
    const Fit fits[] = {
        {640, 480, 1024, 768}, {640, 480, 1440, 1080}, {640, 480, 1093, 820}, {640, 480, 640, 480},
        {640, 480, 400, 300},  {640, 480, 100, 75},    {6, 2, 9, 5},          {6, 3, 4, 2},
        {7, 3, 11, 4},         {16, 4, 29, 9},         {5, 2, 8, 3},          {1, 1, 3, 2},
        {9, 4, 33, 17},        {13, 3, 14, 3},
    };
    using Platform::Stores;
    int checked = 0;
    for (ConvertKernel kernel : {ConvertKernel::Ssse3, ConvertKernel::Avx2}) {
        if (!Platform::KernelRuns(kernel)) continue;
        for (Stores stores : {Stores::Cached, Stores::Streamed})
            for (const Fit& fit : fits)
                for (const Layout32& layout : layouts)
                    for (bool redLow : {false, true}) {
                        const bool aligned = stores == Stores::Streamed && random() % 4 != 0;
                        SCOPED_TRACE(testing::Message()
                                     << "kernel " << int(kernel) << " streamed " << (stores == Stores::Streamed)
                                     << (aligned ? " aligned " : " ") << fit.width << "x" << fit.height << " to "
                                     << fit.outWidth << "x" << fit.outHeight << " red at " << layout.redShift
                                     << (redLow ? " red low" : ""));
                        const int32_t sourcePitch = fit.width * 3 + int32_t(random() % 8);
                        const std::vector<uint8_t> source = RandomRows(random, sourcePitch, fit.width, fit.height);
                        const int32_t targetPitch = PitchFor(fit.outWidth * 4, aligned, random);
                        const size_t size = static_cast<size_t>(targetPitch) * fit.outHeight;
                        Canvas plain(size, aligned), fast(size, aligned);
                        const Platform::FitPlan plan(fit.width, fit.height, fit.outWidth, fit.outHeight);
                        Platform::Convert24To32FittedWith(ConvertKernel::Plain, plan, source.data(), sourcePitch,
                                                          redLow, plain.start, targetPitch, layout);
                        Platform::Convert24To32FittedWith(kernel, plan, source.data(), sourcePitch, redLow, fast.start,
                                                          targetPitch, layout, stores);
                        ASSERT_EQ(fast.Around(), plain.Around());
                        ++checked;
                    }
    }
    if (checked == 0) GTEST_SKIP() << "this processor runs only the plain kernel";
}

// Every output row is written once, in order, and every source row shows in
// as many rows as its share; a plan of no size writes nothing.
TEST(PresentationTest, AFitPlanFillsEveryOutputRowOnce) {
    for (int32_t outHeight : {1, 300, 479, 480, 481, 768, 1080, 4000}) {
        const Platform::FitPlan plan(640, 480, 1024, outHeight);
        int32_t rows = 0;
        for (int32_t y = 0; y < 480; ++y) rows += plan.RowsOf(y);
        EXPECT_EQ(rows, outHeight);
        for (int32_t x = 0; x < 1024; ++x) ASSERT_LT(plan.ColumnOf(x), 640);
    }
    const Platform::FitPlan none(640, 480, 0, 768);
    EXPECT_EQ(none.OutHeight(), 0);
    EXPECT_EQ(none.Height(), 0);
}

}  // namespace
