// StretchBlt at the picture's own size (how every bitmap reaches its
// surface) against the plain per-pixel rule, clipped on every side, with
// and without the red and blue bytes swapped.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Platform/Gdi.h"
#include "support/BmpWriter.h"
#include "support/Files.h"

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

// A surface's record of the bitmap stretched onto it: the same stretch of
// the same pixels again writes nothing; another place, other pixels (a bitmap
// drawn on since) or a record the surface cleared write again.
TEST(StretchBltTest, AStretchTheTargetHoldsAlreadyIsSkipped) {
    TestSupport::TempDir dir;
    TestSupport::BgrPicture picture(6, 4);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<uint8_t>(i * 13 + 1);
    TestSupport::BmpFile file = TestSupport::WriteBmp(picture, TestSupport::BmpOptions{});
    TestSupport::WriteText(dir.File("a.bmp"), std::string(file.Bytes.begin(), file.Bytes.end()));
    auto load = [&] {
        return Platform::LoadImageA(0, dir.File("a.bmp").c_str(), Platform::IMAGE_BITMAP, 0, 0,
                                    Platform::LR_LOADFROMFILE | Platform::LR_CREATEDIBSECTION);
    };
    std::vector<uint8_t> surface(6 * 3 * 4);
    Platform::StretchRecord record;
    Platform::HDC target = Platform::CreateTargetDC(Platform::PixelTarget{surface.data(), 6, 4, 18, false, &record});
    Platform::HDC memory = Platform::CreateCompatibleDC(nullptr);
    // Stretches the bitmap onto the target at x; how many stretches wrote.
    auto stretch = [&](Platform::HBITMAP bitmap, int32_t x) {
        const int before = Platform::GdiStretchesWritten();
        Platform::SelectObject(memory, bitmap);
        Platform::StretchBlt(target, x, 0, 6, 4, memory, 0, 0, 6, 4, Platform::SRCCOPY);
        return Platform::GdiStretchesWritten() - before;
    };
    Platform::HBITMAP first = load(), again = load();
    EXPECT_EQ(stretch(first, 0), 1);
    EXPECT_EQ(stretch(again, 0), 0) << "the same file's pixels";
    EXPECT_EQ(stretch(again, 1), 1) << "another place";
    EXPECT_EQ(stretch(again, 0), 1) << "back: the target holds the other place's now";
    // Drawn on: the bitmap's pixels are its own.
    Platform::HDC onto = Platform::CreateCompatibleDC(nullptr);
    Platform::SelectObject(onto, first);
    Platform::StretchBlt(onto, 0, 0, 3, 2, target, 2, 1, 3, 2, Platform::SRCCOPY);
    EXPECT_EQ(stretch(first, 0), 1);
    std::vector<uint8_t> drawn(surface);
    Platform::BITMAP info;
    Platform::GetObjectA(first, Platform::BITMAP_SIZE, &info);
    EXPECT_EQ(drawn, std::vector<uint8_t>(static_cast<uint8_t*>(info.bmBits), static_cast<uint8_t*>(info.bmBits) + 72));
    // The other bitmap of the same file, and the next one loaded, still show the file.
    Platform::HBITMAP later = load();
    for (Platform::HBITMAP bitmap : {again, later}) {
        Platform::GetObjectA(bitmap, Platform::BITMAP_SIZE, &info);
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(info.bmBits), static_cast<uint8_t*>(info.bmBits) + 72),
                  picture.Pixels);
    }
    Platform::DeleteObject(later);
    record = Platform::StretchRecord{};
    EXPECT_EQ(stretch(again, 0), 1) << "the surface forgot what it held";
    for (Platform::HDC dc : {target, memory, onto}) Platform::DeleteDC(dc);
    for (Platform::HBITMAP bitmap : {first, again}) Platform::DeleteObject(bitmap);
}

}  // namespace
