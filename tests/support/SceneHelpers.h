#pragma once
// Building blocks for scene tests: placing objects straight into slots, and
// steering the random generator to a wanted draw.

#include <cstdint>
#include <functional>
#include <vector>

#include "Subunit7/Subunit7.h"
#include "support/ExtendedValues.h"

namespace TestSupport {

using Subunit7::Real6;

template <class T>
T* Place(int slot, uint8_t kind, int32_t x, int32_t y, int32_t energy = 100, Extended velX = 0, Extended velY = 0,
         Extended accX = 0, Extended accY = 0) {
    T* object = Subunit7::TMover::Init<T>(kind, x, y, energy, Real6(velX), Real6(velY), Real6(accX), Real6(accY));
    Subunit7::Dispose(Subunit7::Actors[slot]);
    Subunit7::Actors.Set(slot, object);
    return object;
}

inline void FillTable() {
    for (int slot = 1; slot <= Subunit7::MaxActors; ++slot)
        if (Subunit7::Actors[slot] == nullptr) Place<Subunit7::TBullet>(slot, 3, 0, 0);
}

inline uint32_t NextSeed(uint32_t seed) { return seed * 134775813u + 1u; }
inline uint32_t DrawWith(uint32_t seed, uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(NextSeed(seed)) * n) >> 32);
}
inline uint32_t Advance(uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i) seed = NextSeed(seed);
    return seed;
}

// A seed from which the next draws Random(n[i]) give want[i].
inline uint32_t SeedGiving(const std::vector<std::pair<uint32_t, uint32_t>>& draws) {
    for (uint32_t seed = 1;; ++seed) {
        uint32_t s = seed;
        bool all = true;
        for (auto [n, want] : draws) {
            if (DrawWith(s, n) != want) {
                all = false;
                break;
            }
            s = NextSeed(s);
        }
        if (all) return seed;
    }
}

// An object that records what the pass does with it.
struct Probe : Subunit7::TMover {
    std::function<bool(Probe&)> onStep;
    std::vector<std::string>* log = nullptr;
    int* dones = nullptr;
    std::string name;
    bool Step() override {
        if (log) log->push_back(name + ".Step");
        return onStep ? onStep(*this) : true;
    }
    void Draw() override {
        if (log) log->push_back(name + ".Draw");
    }
    void Done() override {
        if (dones) ++*dones;
    }
};

}  // namespace TestSupport
