// The light blend against a straightforward per-pixel loop of the same
// arithmetic, with the real stamp on the form's locked back buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "BenchWorld.h"
#include "Subunit7/Subunit7.h"

namespace {

// The form's locked back buffer, held for the whole measurement.
struct BackBufferLock {
    BackBufferLock() {
        Bench::TheWorld();
        if (!MainUnt7::Basic->LockBack()) std::abort();
    }
    ~BackBufferLock() { MainUnt7::Basic->UnlockBack(); }
};

// The same arithmetic written the plain way: address, falloff and tint per pixel.
void BlendLightNaive(uint8_t tint, int32_t x, int32_t y, const Subunit7::TLightStamp& stamp, int32_t intensity) {
    const DDraw::DDSURFACEDESC& lock = MainUnt7::Basic->LockDesc;
    int32_t w = int32_t(stamp[0] & 0xFFFF), h = int32_t(stamp[0] >> 16);
    int32_t d = (w * h) / intensity / 2, k = intensity * 255 / 64;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            if (stamp[1 + j * w + i] == 0) continue;
            uint8_t* p = static_cast<uint8_t*>(lock.lpSurface) + (y + j) * lock.lPitch + (x + i) * 3;
            int32_t dx = w / 2 - std::abs(i - w / 2), dy = h / 2 - std::abs(j - h / 2);
            int32_t f = 4 * ((dx * dy) / d);
            int add[3] = {f, f, f};
            add[tint == 0 ? 2 : tint == 1 ? 1 : 0] = k;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, p[c] + add[c]));
        }
}

void BM_BlendLight(benchmark::State& state) {
    BackBufferLock lock;
    for (auto _ : state) {
        Subunit7::BlendLight(0, 300, 200, &Subunit7::LightStamp, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendLight);

void BM_BlendLightNaive(benchmark::State& state) {
    BackBufferLock lock;
    for (auto _ : state) {
        BlendLightNaive(0, 300, 200, Subunit7::LightStamp, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendLightNaive);

}  // namespace
