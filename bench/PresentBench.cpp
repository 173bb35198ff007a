// Showing one flipped frame through SDL: the backend's whole presentation
// against the straightforward path (a 24-bit streaming texture updated and
// copied every frame). Both run under SDL's offscreen video driver with the
// software renderer, so the figures do not depend on a GPU or a desktop.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Backends/Sdl/SdlBackend.h"
#include "Platform/Backends.h"
#include "Subunit7/SpriteSheet.h"

namespace {

constexpr int Width = Subunit7::ScreenWidth;
constexpr int Height = Subunit7::ScreenHeight;
constexpr int Pitch = Width * 3;

void UseOffscreenSoftwareRenderer() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
}

// A picture with some variety in it, so no path can shortcut on uniform data.
std::vector<uint8_t> TestPicture() {
    std::vector<uint8_t> pixels(static_cast<size_t>(Pitch) * Height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / Pitch);
    return pixels;
}

void BM_Present(benchmark::State& state) {
    UseOffscreenSoftwareRenderer();
    Platform::SdlOptions options;
    options.fullScreen = false;
    options.vsync = false;
    Platform::SdlBackend sdl(options);
    Platform::WindowDesign design;
    design.caption = "bench";
    design.width = Width;
    design.height = Height;
    Platform::HWND window = sdl.CreateWindow(design);
    if (window == 0 || sdl.TakeExclusive(window) != Platform::DisplayStatus::Ok ||
        sdl.SetMode(Width, Height, 24) != Platform::DisplayStatus::Ok) {
        state.SkipWithError("no SDL renderer can be created here");
        return;
    }
    sdl.ShowWindow(window);
    std::vector<uint8_t> picture = TestPicture();
    Platform::DisplayFrame frame{picture.data(), Width, Height, Pitch, Platform::RedHighMask};
    for (auto _ : state) sdl.Present(frame, false);
}
BENCHMARK(BM_Present);

void BM_PresentNaive(benchmark::State& state) {
    UseOffscreenSoftwareRenderer();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video here");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, Width, Height, 0);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGR24,
                                                                   SDL_TEXTUREACCESS_STREAMING, Width, Height)
                                               : nullptr;
    if (texture == nullptr) {
        state.SkipWithError("no SDL renderer can be created here");
    } else {
        std::vector<uint8_t> picture = TestPicture();
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, picture.data(), Pitch);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    }
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_PresentNaive);

}  // namespace
