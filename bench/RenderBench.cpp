// The pixel work of a frame against one memcpy of the frame: the background
// copy, keyed sprites and a whole frame with the object table full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchWorld.h"
#include "Subunit7/Subunit7.h"

namespace {

using DDraw::DDBLTFAST_NOCOLORKEY;
using DDraw::DDBLTFAST_SRCCOLORKEY;
using MainUnt7::Basic;

using Subunit7::ScreenHeight;
using Subunit7::ScreenWidth;
using Subunit7::SpriteRects;

constexpr size_t FrameBytes = size_t{ScreenWidth} * ScreenHeight * 3;

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 7), to(FrameBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

void BM_BackgroundCopy(benchmark::State& state) {
    Bench::TheWorld();
    const Platform::RECT whole{0, 0, ScreenWidth, ScreenHeight};
    for (auto _ : state) {
        Basic->BackBuffer()->BltFast(0, 0, Basic->BackgroundSurface(), &whole, DDBLTFAST_NOCOLORKEY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FrameBytes));
}
BENCHMARK(BM_BackgroundCopy);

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

// --- a full table ------------------------------------------------------------------

// A small generator of its own, so building the scene leaves the scene's
// random seed alone.
struct Placer {
    uint32_t seed = 12345;
    int32_t Next(int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    }
    // Somewhere left of the enemy and off the ship, so nothing hits anything
    // in the measured frame.
    void LeftSpot(int32_t& x, int32_t& y) {
        do {
            x = 10 + Next(230);
            y = 5 + Next(435);
        } while (x > 50 && x < 170 && y > 160 && y < 290);
    }
    // Right of the enemy, where the enemy's bullets meet no target.
    void RightSpot(int32_t& x, int32_t& y) {
        x = 565 + Next(60);
        y = 5 + Next(435);
    }
};

template <class T>
T* Mover(uint8_t kind, int32_t x, int32_t y, int32_t energy, int32_t velX, int32_t velY) {
    using Subunit7::Real6;
    return Subunit7::TMover::Init<T>(kind, x, y, energy, Real6(velX), Real6(velY), Real6(0), Real6(0));
}

// The ship, the enemy, and 98 slots of player bullets, enemy bullets, red
// flares and blue streaks in the mix a heavy fight has.
void BuildHeavyScene() {
    using namespace Subunit7;
    for (auto& slot : Actors) {
        Dispose(slot);
        slot = nullptr;
    }
    Actors[1] = TPlayer::Init(3, 100, 200, 5000);
    Actors[2] = TEnemy::Init(5, 300, 100, 10000);
    Placer placer;
    for (int slot = 3; slot <= MaxActors; ++slot) {
        int32_t x = 0, y = 0;
        if (slot % 4 == 1)
            placer.RightSpot(x, y);
        else
            placer.LeftSpot(x, y);
        switch (slot % 4) {
            case 0: Actors[slot] = Mover<TBullet>(0, x, y, 20, 16, 0); break;
            case 1: Actors[slot] = Mover<TBullet>(2, x, y, 50, -3, placer.Next(5) - 2); break;
            case 2: Actors[slot] = Mover<TFlare>(1, x, y, 40 + placer.Next(60), 16 + placer.Next(10), 0); break;
            default: Actors[slot] = Mover<TStreak>(1, x, y, 30 + placer.Next(70), 16 + placer.Next(10), 0); break;
        }
    }
    SetRandSeed(1);
}

void BM_FrameHeavy(benchmark::State& state) {
    Bench::TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        BuildHeavyScene();
        state.ResumeTiming();
        Basic->UpdateFrame();
    }
    int alive = 0;
    for (auto* actor : Subunit7::Actors) alive += actor != nullptr;
    state.counters["objects"] = alive;

}
BENCHMARK(BM_FrameHeavy);

}  // namespace
