#include "Run/HeavyScene.h"

#include <cstdint>

#include "Subunit7/Subunit7.h"

namespace Run {

namespace {

// A small generator of its own, so building the scene leaves the scene's
// random draws alone.
struct Placer {
    uint32_t seed = 12345;
    int32_t Next(int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    }
    // Somewhere left of the enemy and off the ship.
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

}  // namespace

void BuildHeavyScene() {
    using namespace Subunit7;
    for (int slot = 1; slot <= MaxActors; ++slot) {
        Dispose(Actors[slot]);
        Actors.Set(slot, nullptr);
    }
    Actors.Set(1, TPlayer::Init(3, 100, 200, 5000));
    Actors.Set(2, TEnemy::Init(5, 300, 100, 10000));
    Placer placer;
    for (int slot = 3; slot <= MaxActors; ++slot) {
        int32_t x = 0, y = 0;
        if (slot % 4 == 1)
            placer.RightSpot(x, y);
        else
            placer.LeftSpot(x, y);
        switch (slot % 4) {
            case 0: Actors.Set(slot, Mover<TBullet>(0, x, y, 20, 16, 0)); break;
            case 1: Actors.Set(slot, Mover<TBullet>(2, x, y, 50, -3, placer.Next(5) - 2)); break;
            case 2: Actors.Set(slot, Mover<TFlare>(1, x, y, 40 + placer.Next(60), 16 + placer.Next(10), 0)); break;
            default: Actors.Set(slot, Mover<TStreak>(1, x, y, 30 + placer.Next(70), 16 + placer.Next(10), 0)); break;
        }
    }
    SetRandSeed(1);
}

}  // namespace Run
