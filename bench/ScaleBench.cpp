// Full screen's cost: the 640 x 480 picture converted into a 32-bit
// framebuffer at twice its size, by the kernel the presentation picks and by
// the plain one, against one memcpy of the frame (BM_MemcpyFrame).
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/Presentation.h"

namespace {

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;
constexpr int32_t Scale = 2;

void Scaled(benchmark::State& state, bool plain) {
    std::vector<uint8_t> source(static_cast<size_t>(Width) * 3 * Height);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 1920);
    const int32_t targetPitch = Width * Scale * 4;
    std::vector<uint8_t> target(static_cast<size_t>(targetPitch) * Height * Scale);
    const Platform::Layout32 layout;  // XRGB8888, what X servers' framebuffers have
    for (auto _ : state) {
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

}  // namespace
