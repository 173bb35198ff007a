// The bars the picture leaves in the output: with the picture they cover
// every output pixel exactly once, so only they need clearing.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <vector>

#include "Platform/PictureScaling.h"

namespace {

using Platform::BarsAround;
using Platform::PictureRect;
using Platform::Rect;

TEST(SdlBarsTest, BarsCoverExactlyWhatThePictureLeaves) {
    const int32_t w = 1920, h = 1080;
    for (const Rect& place :
         {PictureRect(w, h, 640, 480, false), PictureRect(w, h, 640, 480, true), PictureRect(w, h, 1920, 1080, false),
          PictureRect(w, h, 480, 640, false), PictureRect(w, h, 4000, 1000, false)}) {
        std::vector<int> covered(static_cast<size_t>(w) * h, 0);
        auto paint = [&](const Rect& r) {
            for (int32_t y = r.y; y < r.y + r.h; ++y)
                for (int32_t x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<size_t>(y) * w + x];
        };
        Rect bars[4];
        int count = BarsAround(w, h, place, bars);
        for (int i = 0; i < count; ++i) paint(bars[i]);
        paint(place);
        for (int value : covered) ASSERT_EQ(value, 1);
    }
}

}  // namespace
#endif
