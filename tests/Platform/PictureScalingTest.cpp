// Where the picture lands in the window for each scaling choice.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include "Platform/PictureScaling.h"

namespace {

using Platform::PictureRect;
using Platform::Rect;
using Platform::WindowScale;

TEST(PictureScalingTest, PictureKeepsItsProportionsCentredWithBarsAround) {
    struct Case {
        const char* what;
        int32_t outW, outH;
        bool whole;
        Rect want;
    };
    // The smaller of the two ratios decides. For 1920 x 1080 these are 3 and 2.25, giving 1440 x
    // 1080 with (1920 - 1440) / 2 = 240 at the left; whole multiples round 2.25 down to 2. At 320
    // x 200 the width is 640 * 200 / 480 = 266.67, cut to 266, and x is 27.
    const Case cases[] = {
        {"exact window", 1280, 960, true, {0, 0, 1280, 960}},
        {"wide display: bars left and right", 1920, 1080, false, {240, 0, 1440, 1080}},
        {"wide display, whole multiples: 2x, black all round", 1920, 1080, true, {320, 60, 1280, 960}},
        {"tall display: bars above and below", 1024, 1280, false, {0, 256, 1024, 768}},
        {"4:3 display fills", 1024, 768, false, {0, 0, 1024, 768}},
        {"4:3 display, whole multiples: 1x", 1024, 768, true, {192, 144, 640, 480}},
        {"smaller than the picture shrinks even with whole multiples", 320, 200, true, {27, 0, 266, 200}},
        {"no output", 0, 768, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect got = PictureRect(c.outW, c.outH, 640, 480, c.whole);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.w, c.want.w);
        EXPECT_EQ(got.h, c.want.h);
    }
}

TEST(PictureScalingTest, WindowIsTheChosenMultipleOrTheLargestThatFits) {
    // A first argument of 0 asks for the largest multiple that fits; another value is taken as it
    // is.
    EXPECT_EQ(WindowScale(3, 1024, 768, 640, 480), 3);  // chosen, even beyond the display
    // 2x needs 1280 x 960, which fits with room to spare, while 3x would be 1440 high.
    EXPECT_EQ(WindowScale(0, 1920, 1080, 640, 480), 2);
    EXPECT_EQ(WindowScale(0, 1280, 960, 640, 480), 1);  // 2x would not leave a margin
    EXPECT_EQ(WindowScale(0, 800, 600, 640, 480), 1);
    EXPECT_EQ(WindowScale(0, 300, 200, 640, 480), 1);  // never less than 1
}

}  // namespace
#endif
