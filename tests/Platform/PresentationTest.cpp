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
    const uint32_t red = redLow ? p[0] : p[2], green = p[1], blue = redLow ? p[2] : p[0];
    return (red << layout.redShift) | (green << layout.greenShift) | (blue << layout.blueShift) | layout.fill;
}

TEST(PresentationTest, ConversionMatchesThePlainLoopInEveryLayoutAndOrder) {
    std::mt19937 random(7);
    const Layout32 layouts[] = {
        {16, 8, 0, 0xFF000000},  // ARGB8888 / XRGB8888
        {0, 8, 16, 0xFF000000},  // ABGR8888
        {24, 16, 8, 0x000000FF}, // RGBA8888
        {8, 16, 24, 0x000000FF}, // BGRA8888
    };
    for (const Layout32& layout : layouts)
        for (bool redLow : {false, true})
            for (int32_t width : {1, 3, 4, 5, 6, 7, 13, 16, 37, 640})
                for (int32_t scale : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << "red at " << layout.redShift << (redLow ? " red low" : "")
                                                    << " width " << width << " scale " << scale);
                    const int32_t height = 3;
                    const int32_t sourcePitch = width * 3 + 5;
                    std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * height);
                    for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
                    const int32_t targetPitch = width * scale * 4 + 8;
                    std::vector<uint8_t> target(static_cast<size_t>(targetPitch) * height * scale + 4, 0xAB);
                    Platform::Convert24To32Scaled(source.data(), sourcePitch, redLow, target.data(), targetPitch,
                                                  width, height, scale, layout);
                    for (int32_t y = 0; y < height * scale; ++y) {
                        const uint8_t* row = target.data() + static_cast<size_t>(y) * targetPitch;
                        for (int32_t x = 0; x < width * scale; ++x) {
                            uint32_t got;
                            std::memcpy(&got, row + 4 * x, 4);
                            const uint8_t* p = source.data() + (y / scale) * sourcePitch + (x / scale) * 3;
                            ASSERT_EQ(got, Expected(p, redLow, layout)) << "at " << x << ", " << y;
                        }
                        // The padding after the row's last pixel is not touched.
                        for (int32_t i = width * scale * 4; i < targetPitch; ++i) ASSERT_EQ(row[i], 0xAB);
                    }
                }
}

}  // namespace
