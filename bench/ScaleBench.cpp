// Full screen's cost: the 640 x 480 picture converted into a 32-bit
// framebuffer at twice its size, and fitted to 1024 x 768 (1.6 times), by the
// kernel the presentation picks and by the plain one, against one memcpy of
// the frame (BM_MemcpyFrame).
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/Presentation.h"

namespace {

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;
constexpr int32_t Scale = 2;

// Both sides grow by the same factor (1024 / 640 and 768 / 480), so the proportions hold, but it
// is not a whole number and Scaled cannot cover it.
constexpr int32_t FitWidth = 1024;
constexpr int32_t FitHeight = 768;

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> source(static_cast<size_t>(Width) * 3 * Height);
    // The cast keeps the value modulo 256, and i / 1920 is the row, as a row has 640 * 3 bytes.
    // Row 1 starts at 1920 * 7 + 1 = 13441, which becomes 129. Without the row term every second
    // row would be identical.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 1920);
    return source;
}

void Scaled(benchmark::State& state, bool plain) {
    const std::vector<uint8_t> source = Frame();
    // Four bytes a pixel: 640 * 2 * 4 = 5120 bytes a row, and 960 rows in the target.
    const int32_t targetPitch = Width * Scale * 4;
    std::vector<uint8_t> target(static_cast<size_t>(targetPitch) * Height * Scale);
    const Platform::Layout32 layout;  // XRGB8888, what X servers' framebuffers have
    for (auto _ : state) {
        // The plain side names its kernel, while the other call leaves the choice to the
        // conversion; all other arguments match, so the two figures differ only by the kernel.
        if (plain)
            Platform::Convert24To32ScaledWith(Platform::ConvertKernel::Plain, source.data(), Width * 3, false,
                                              target.data(), targetPitch, Width, Height, Scale, layout);
        else
            Platform::Convert24To32Scaled(source.data(), Width * 3, false, target.data(), targetPitch, Width, Height,
                                          Scale, layout);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void BM_PresentScaled(benchmark::State& state) { Scaled(state, false); }
BENCHMARK(BM_PresentScaled);

void BM_PresentScaledPlain(benchmark::State& state) { Scaled(state, true); }
BENCHMARK(BM_PresentScaledPlain);

// Same comparison as Scaled, with the target's size given by a plan instead of a whole multiple.
void Fitted(benchmark::State& state, bool plain) {
    const std::vector<uint8_t> source = Frame();
    const int32_t targetPitch = FitWidth * 4;
    std::vector<uint8_t> target(static_cast<size_t>(targetPitch) * FitHeight);
    // Built once before the loop, so the cost of planning stays out of the time per frame.
    const Platform::FitPlan fit(Width, Height, FitWidth, FitHeight);
    const Platform::Layout32 layout;
    for (auto _ : state) {
        if (plain)
            Platform::Convert24To32FittedWith(Platform::ConvertKernel::Plain, fit, source.data(), Width * 3, false,
                                              target.data(), targetPitch, layout);
        else
            Platform::Convert24To32Fitted(fit, source.data(), Width * 3, false, target.data(), targetPitch, layout);
        // Marks the target as used, so the conversion is not optimised away.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void BM_PresentFitted(benchmark::State& state) { Fitted(state, false); }
BENCHMARK(BM_PresentFitted);

void BM_PresentFittedPlain(benchmark::State& state) { Fitted(state, true); }
BENCHMARK(BM_PresentFittedPlain);

}  // namespace
