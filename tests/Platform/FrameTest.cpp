// The shown frame's checks and its conversion to RGB, which captures,
// screenshots, the headless backend and the page all rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/Frame.h"

namespace {

using Platform::DisplayFrame;

TEST(FrameTest, UsableOnlyWithPixelsSidesInRangeAndWholeRows) {
    const uint8_t pixel[3] = {};
    struct Case {
        const char* what;
        DisplayFrame frame;
        bool usable;
    };
    const int32_t max = Platform::MaxPictureSide;
    const Case cases[] = {
        {"one pixel", {pixel, 1, 1, 3}, true},         {"the largest sides", {pixel, max, max, max * 3}, true},
        {"no pixels", {nullptr, 1, 1, 3}, false},      {"no width", {pixel, 0, 1, 3}, false},
        {"negative height", {pixel, 1, -1, 3}, false}, {"too wide", {pixel, max + 1, 1, (max + 1) * 3}, false},
        {"too tall", {pixel, 1, max + 1, 3}, false},   {"rows shorter than the width", {pixel, 2, 1, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frame.Usable(), c.usable) << c.what;
}

// Two pixels a row, rows padded to 8 bytes: the padding never shows.
TEST(FrameTest, ToRgbReadsEachOrderAndSkipsRowPadding) {
    const uint8_t bytes[] = {
        1, 2, 3, 4,  5,  6,  0xEE, 0xEE,  // row 0
        7, 8, 9, 10, 11, 12, 0xEE, 0xEE,  // row 1
    };
    struct Case {
        uint32_t redMask;
        std::vector<uint8_t> rgb;
    };
    for (const Case& c : {Case{Platform::RedHighMask, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
                          Case{Platform::RedLowMask, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}) {
        SCOPED_TRACE(c.redMask);
        const DisplayFrame frame{bytes, 2, 2, 8, c.redMask};
        std::vector<uint8_t> rgb(99, 0xAA);  // a used buffer: only the picture is left in it
        frame.ToRgb(rgb);
        EXPECT_EQ(rgb, c.rgb);

        std::vector<uint8_t> rgbx(16, 0xFF);
        frame.ToRgbx(rgbx.data());
        for (size_t pixel = 0; pixel < 4; ++pixel) {
            EXPECT_EQ(std::vector<uint8_t>(rgbx.begin() + 4 * pixel, rgbx.begin() + 4 * pixel + 3),
                      std::vector<uint8_t>(c.rgb.begin() + 3 * pixel, c.rgb.begin() + 3 * pixel + 3));
            EXPECT_EQ(rgbx[4 * pixel + 3], 0xFF) << "the fourth byte is left as it is";
        }
    }
}

TEST(FrameTest, AnUnusableFrameGivesNoPicture) {
    std::vector<uint8_t> rgb(12, 1);
    DisplayFrame{nullptr, 2, 2, 6}.ToRgb(rgb);
    EXPECT_TRUE(rgb.empty());
}

}  // namespace
