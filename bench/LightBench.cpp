// The light blend against a straightforward per-pixel loop of the same
// arithmetic, with the real stamp on a 640 x 480 back buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "MainUnt7/MainUnt7.h"
#include "Platform/BmpDecoder.h"
#include "Platform/Headless/HeadlessBackend.h"
#include "Subunit7/Subunit7.h"

namespace {

// The form with a 640 x 480 buffer as its locked back buffer, and the light
// stamp taken from the real sprite sheet.
struct LightBench {
    Platform::HeadlessBackend backend;
    Platform::ScopedBackends installed{&backend, &backend};
    std::unique_ptr<Platform::TApplication> application;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1920 * 480, 40);

    LightBench() {
        application = std::make_unique<Platform::TApplication>();
        application->CreateForm(MainUnt7::Basic);
        MainUnt7::Basic->LockDesc.lpSurface = buffer.data();
        MainUnt7::Basic->LockDesc.lPitch = 1920;
        MainUnt7::Basic->LockDesc.dwWidth = 640;
        MainUnt7::Basic->LockDesc.dwHeight = 480;
        CaptureStamp();
    }

    static void CaptureStamp() {
        auto file = Platform::ReadWholeFile(std::string(LUMARIS_BIN_DIR) + "/Test1.BMP");
        auto sheet = file ? Platform::DecodeBmp(*file) : std::nullopt;
        if (!sheet) std::abort();
        const Platform::TRect& r = Subunit7::SpriteRects[1];
        Subunit7::LightStamp = {uint32_t(r.Right - r.Left) | (uint32_t(r.Bottom - r.Top) << 16)};
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const uint8_t* p = &sheet->Pixels[(y * sheet->Width + x) * 3];
                Subunit7::LightStamp.push_back(p[0] | (p[1] << 8) | (p[2] << 16));
            }
    }
};

LightBench& Setup() {
    static LightBench bench;
    return bench;
}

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
    Setup();
    for (auto _ : state) {
        Subunit7::BlendLight(0, 300, 200, &Subunit7::LightStamp, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendLight);

void BM_BlendLightNaive(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        BlendLightNaive(0, 300, 200, Subunit7::LightStamp, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendLightNaive);

}  // namespace
