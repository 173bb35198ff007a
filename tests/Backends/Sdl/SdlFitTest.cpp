// A picture fitted to the display shows the pixels SDL's nearest stretch of
// the same frame showed: the conversion that replaced it against SDL itself,
// in the framebuffer formats X servers and Wayland compositors give.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <SDL.h>

#include <random>
#include <vector>

#include "Platform/Presentation.h"

namespace {

TEST(SdlFitTest, AFittedPictureIsSdlsNearestStretch) {
    std::mt19937 random(3);
    struct Case {
        Uint32 format;
        Platform::Layout32 layout;
    };
    const Case formats[] = {
        {SDL_PIXELFORMAT_XRGB8888, {16, 8, 0, 0xFF000000}},
        {SDL_PIXELFORMAT_ABGR8888, {0, 8, 16, 0xFF000000}},
    };
    struct Size {
        int32_t width, height;
    };
    const Size fits[] = {{1024, 768}, {1440, 1080}, {1093, 820}, {400, 300}, {1707, 1280}};
    const int32_t width = 640, height = 480;
    std::vector<uint8_t> frame(static_cast<size_t>(width) * 3 * height);
    for (uint8_t& byte : frame) byte = static_cast<uint8_t>(random());
    for (const Case& c : formats)
        for (const Size& fit : fits) {
            SCOPED_TRACE(testing::Message()
                         << SDL_GetPixelFormatName(c.format) << " " << fit.width << "x" << fit.height);
            // What the window showed: the frame converted at its own size, then
            // stretched by SDL into the framebuffer.
            SDL_Surface* staging = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
            SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, fit.width, fit.height, 32, c.format);
            ASSERT_NE(staging, nullptr) << SDL_GetError();
            ASSERT_NE(shown, nullptr) << SDL_GetError();
            Platform::Convert24To32(frame.data(), width * 3, false, static_cast<uint8_t*>(staging->pixels),
                                    staging->pitch, width, height, Platform::Layout32{});
            SDL_Rect place{0, 0, fit.width, fit.height};
            ASSERT_EQ(SDL_BlitScaled(staging, nullptr, shown, &place), 0) << SDL_GetError();
            std::vector<uint8_t> fitted(static_cast<size_t>(shown->pitch) * fit.height);
            Platform::Convert24To32Fitted(Platform::FitPlan(width, height, fit.width, fit.height), frame.data(),
                                          width * 3, false, fitted.data(), shown->pitch, c.layout);
            for (int32_t y = 0; y < fit.height; ++y) {
                const auto* want = static_cast<const uint8_t*>(shown->pixels) + static_cast<size_t>(y) * shown->pitch;
                ASSERT_EQ(
                    std::vector<uint8_t>(want, want + 4 * fit.width),
                    std::vector<uint8_t>(fitted.begin() + static_cast<ptrdiff_t>(y) * shown->pitch,
                                         fitted.begin() + static_cast<ptrdiff_t>(y) * shown->pitch + 4 * fit.width))
                    << "row " << y;
            }
            SDL_FreeSurface(shown);
            SDL_FreeSurface(staging);
        }
}

}  // namespace
#endif
