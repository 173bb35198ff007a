// The pixel work of a frame against one memcpy of the frame: the background
// copy, keyed sprites and a whole frame with the object table full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchWorld.h"
#include "DDraw/KeyRuns.h"
#include "Run/HeavyScene.h"
#include "Subunit7/Subunit7.h"

namespace {

using DDraw::DDBLTFAST_NOCOLORKEY;
using DDraw::DDBLTFAST_SRCCOLORKEY;
using MainUnt7::Basic;

using Subunit7::ScreenHeight;
using Subunit7::ScreenWidth;
using Subunit7::SpriteRects;

// Size of one 24-bit picture with no padding between rows; the size_t factor comes first so that
// the whole product is computed in that type.
constexpr size_t FrameBytes = size_t{ScreenWidth} * ScreenHeight * 3;

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 7), to(FrameBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        // Nothing reads the target, so without these two calls the compiler could drop the copy
        // and time an empty loop.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

void BM_BackgroundCopy(benchmark::State& state) {
    Bench::TheWorld();
    // The rectangle is the full screen, so each pass moves FrameBytes of pixels and the rate
    // compares directly with BM_MemcpyFrame.
    const Platform::RECT whole{0, 0, ScreenWidth, ScreenHeight};
    for (auto _ : state) {
        Basic->BackBuffer()->BltFast(0, 0, Basic->BackgroundSurface(), &whole, DDBLTFAST_NOCOLORKEY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FrameBytes));
}
BENCHMARK(BM_BackgroundCopy);

// Blits one sheet rectangle to the same spot on every pass. The back buffer is not restored in
// between, so later passes write the same pixels over themselves.
void KeyedSprite(benchmark::State& state, const Platform::RECT& rect) {
    Bench::TheWorld();
    for (auto _ : state) {
        Basic->BackBuffer()->BltFast(300, 100, Basic->SpriteSurface(), &rect, DDBLTFAST_SRCCOLORKEY);
        benchmark::ClobberMemory();
    }
}

void BM_SpriteEnemy(benchmark::State& state) { KeyedSprite(state, SpriteRects[5]); }
BENCHMARK(BM_SpriteEnemy);

void BM_SpriteBullet(benchmark::State& state) { KeyedSprite(state, SpriteRects[0]); }
BENCHMARK(BM_SpriteBullet);

// The enemy's runs copied by each kernel this processor runs, without the
// rest of BltFast: what the choice of kernel is worth.
void BM_KeyedRunsKernel(benchmark::State& state) {
    using DDraw::KeyRuns;
    const auto kernel = static_cast<KeyRuns::Kernel>(state.range(0));
    // Asked before anything is set up: a kernel built on instructions this processor lacks would
    // end the whole run, not just this case.
    if (!KeyRuns::KernelRuns(kernel)) {
        state.SkipWithError("not on this processor");
        return;
    }
    Bench::TheWorld();
    const Platform::RECT& rect = SpriteRects[5];
    const DDraw::IDirectDrawSurface& sheet = *Basic->SpriteSurface();
    const KeyRuns::Area area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    KeyRuns keyRuns;
    // The runs are found once, outside the loop, so only copying them is timed. The reference
    // comes from keyRuns, which therefore has to outlive the loop.
    const KeyRuns::Packed& runs = keyRuns.For(sheet.Pixels(), sheet.Pitch(), area, 0, 0);
    DDraw::IDirectDrawSurface& back = *Basic->BackBuffer();
    // Row 100, and column 300 less the rectangle's left edge. With Left at 40 the origin lies 260
    // * 3 = 780 bytes into the row, so sheet column 40 lands on column 300, where KeyedSprite
    // draws.
    uint8_t* origin = back.MutablePixels() + 100 * back.Pitch() + (300 - rect.Left) * 3;
    for (auto _ : state) {
        runs.CopyWith(kernel, area, origin, back.Pitch());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyedRunsKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(DDraw::KeyRuns::Kernel::Plain))
    ->Arg(static_cast<int>(DDraw::KeyRuns::Kernel::Avx2));

// --- a full table ------------------------------------------------------------------

void BM_FrameHeavy(benchmark::State& state) {
    Bench::TheWorld();
    for (auto _ : state) {
        // A frame changes the table, so it is rebuilt off the clock and every timed frame starts
        // from the same scene.
        state.PauseTiming();
        Run::BuildHeavyScene();
        state.ResumeTiming();
        Basic->UpdateFrame();
    }
    // Counted after the last frame, so objects that left during it are missing from the figure.
    int alive = 0;
    for (auto* actor : Subunit7::Actors) alive += actor != nullptr;
    state.counters["objects"] = alive;
}
BENCHMARK(BM_FrameHeavy);

}  // namespace
