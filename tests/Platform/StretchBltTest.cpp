// StretchBlt at the picture's own size (how every bitmap reaches its
// surface) against the plain per-pixel rule, clipped on every side, with
// and without the red and blue bytes swapped.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Platform/Gdi.h"

namespace {

using Platform::PixelTarget;

// The wanted picture starts as a copy of the random target and gets only the pixels that survive
// clipping, so everything else must keep its old bytes.
TEST(StretchBltTest, SameSizeCopiesMatchThePlainRule) {
    std::mt19937 random(5);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int n = 0; n < 400; ++n) {
        const bool swap = n % 2 == 1;
        const int sw = between(1, 40), sh = between(1, 30), tw = between(1, 40), th = between(1, 30);
        std::vector<uint8_t> source(static_cast<size_t>((sw * 3 + 2) * sh));
        std::vector<uint8_t> target(static_cast<size_t>((tw * 3 + 5) * th));
        for (uint8_t& b : source) b = uint8_t(random());
        for (uint8_t& b : target) b = uint8_t(random());
        PixelTarget from{source.data(), sw, sh, sw * 3 + 2, false};
        PixelTarget to{target.data(), tw, th, tw * 3 + 5, swap};
        // Starts run from well before the near edge to exactly the far one, where nothing is left
        // to copy.
        const int x = between(-20, tw), y = between(-15, th), sx = between(-20, sw), sy = between(-15, sh);
        const int w = between(1, 45), h = between(1, 35);
        std::vector<uint8_t> want = target;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // A pixel is copied only if it lies inside both pictures. With x -3, w 10, tw 5,
                // sx 2 and sw 6, the target allows i from 3 to 7 and the source i up to 3, so just
                // source column 5 reaches target column 0.
                if (x + i < 0 || x + i >= tw || y + j < 0 || y + j >= th) continue;
                if (sx + i < 0 || sx + i >= sw || sy + j < 0 || sy + j >= sh) continue;
                const uint8_t* p = &source[static_cast<size_t>((sy + j) * from.pitch + (sx + i) * 3)];
                uint8_t* q = &want[static_cast<size_t>((y + j) * to.pitch + (x + i) * 3)];
                q[0] = swap ? p[2] : p[0];
                q[1] = p[1];
                q[2] = swap ? p[0] : p[2];
            }
        Platform::HDC dest = Platform::CreateTargetDC(to);
        Platform::HDC src = Platform::CreateTargetDC(from);
        // The answer must be 1 even when clipping leaves no pixel.
        EXPECT_EQ(Platform::StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, Platform::SRCCOPY), 1);
        Platform::DeleteDC(dest);
        Platform::DeleteDC(src);
        // The row padding is compared too.
        ASSERT_EQ(target, want) << "copy " << n;
    }
}

}  // namespace
