// The scene's step over a full table of 100 objects, alone and as part of a
// whole frame: the ship, the enemy aiming with a square root, and bullets,
// flares and streaks moving with velocities and accelerations.
#include <benchmark/benchmark.h>

#include "support/GameWorld.h"
#include "support/SceneHelpers.h"

namespace {

using namespace Subunit7;
using TestSupport::Place;

// Puts a moving object into an empty slot; its place and motion follow the
// slot's number, so the table looks the same before every run.
void Refill(int slot) {
    const int32_t x = 20 + (slot * 37) % 560;
    const int32_t y = 20 + (slot * 53) % 420;
    const int32_t velX = slot % 9 - 4;
    const int32_t velY = slot % 7 - 3;
    switch (slot % 4) {
        case 0: Place<TBullet>(slot, 2, x, y, 50, velX, velY, slot % 3 - 1, 0); break;
        case 1: Place<TFlare>(slot, 1, x, y, 100, velX, velY); break;
        case 2: Place<TStreak>(slot, 1, x, y, 60, velX, velY); break;
        default: Place<TBullet>(slot, 0, x, y, 20, velX, velY); break;
    }
}

void FillTable() {
    if (Actors[1] == nullptr) Actors.Set(1, TPlayer::Init(3, 100, 200, 5000));
    if (Actors[2] == nullptr) Actors.Set(2, TEnemy::Init(5, 300, 100, 10000));
    for (int slot = 3; slot <= MaxActors; ++slot)
        if (Actors[slot] == nullptr) Refill(slot);
}

// A started game (ship in slot 1, enemy in slot 2) with every other slot filled.
struct SceneBench {
    TestSupport::GameWorld world;
    SceneBench() {
        world.Start();
        world.backend.EndInput();
        FillTable();
    }
};

// The object pass's steps, downward through the slots, without the drawing;
// objects that leave are put back so the table stays full.
void BM_SceneStep(benchmark::State& state) {
    SceneBench bench;
    for (auto _ : state) {
        for (int slot = MaxActors; slot >= 1; --slot) {
            TActor* actor = Actors[slot];
            if (actor == nullptr || actor->Step()) continue;
            Dispose(actor);
            Actors.Set(slot, nullptr);
        }
        FillTable();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SceneStep);

// A whole frame: background, the object pass with its drawing, the flip.
void BM_SceneFrame(benchmark::State& state) {
    SceneBench bench;
    for (auto _ : state) {
        bench.world.Frames(1);
        FillTable();
    }
}
BENCHMARK(BM_SceneFrame);

}  // namespace
