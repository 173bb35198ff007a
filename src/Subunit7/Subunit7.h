#pragma once
// The scene: object types, the table of 100 slots, motion, collision, the
// behaviour of the ship, the enemy, bullets, flares and streaks, and the
// additive light blending.

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "Platform/Types.h"
#include "Subunit7/LightStamp.h"
#include "Subunit7/Real6.h"
#include "Subunit7/SpriteSheet.h"

namespace Subunit7 {

using Platform::TRect;

inline constexpr int MaxActors = 100;
// A set of kinds 0..7, bit k for kind k.
using TKindSet = uint8_t;
TKindSet TargetKinds(uint8_t kind);

struct TActor {
    virtual ~TActor() = default;
    virtual void Draw() = 0;
    virtual bool Step() = 0;
    // Ends the object; disposing is Done followed by returning the memory.
    virtual void Done() {}

    uint8_t Kind = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t X = 0;
    int32_t Y = 0;
    Real6 PosX;
    Real6 PosY;
    int32_t Energy = 0;
    TRect SrcRect;

    void Init(uint8_t kind, int32_t x, int32_t y, int32_t energy);
    void DrawSprite();
    void SetX(int32_t value);
    void SetY(int32_t value);
    void SetPosX(Real6 value);
    void SetPosY(Real6 value);
    bool Alive() const { return Energy > 0; }
    bool CheckHit();
    bool HitScan(TKindSet targets);
};

struct TMover : TActor {
    Real6 VelX;
    Real6 VelY;
    Real6 AccX;
    Real6 AccY;

    // Creates an object of the named type; null when memory ran out.
    template <class T>
    static T* Init(uint8_t kind, int32_t x, int32_t y, int32_t energy, Real6 velX, Real6 velY, Real6 accX, Real6 accY);
    void InitMover(uint8_t kind, int32_t x, int32_t y, int32_t energy, Real6 velX, Real6 velY, Real6 accX, Real6 accY);
    bool Fly();
};

struct TBullet : TMover {
    void Draw() override { DrawSprite(); }
    bool Step() override { return Fly(); }
};

struct TFlare : TMover {
    void Draw() override;
    bool Step() override { return Fly(); }
};

struct TStreak : TMover {
    void Draw() override;
    bool Step() override;
};

struct TEnemy : TMover {
    static TEnemy* Init(uint8_t kind, int32_t x, int32_t y, int32_t energy);
    void Draw() override { DrawSprite(); }
    bool Step() override;
};

struct TPlayer : TMover {
    int32_t Frame = 0;
    uint32_t FrameTick = 0;
    int32_t FireDelay = 0;

    static TPlayer* Init(uint8_t kind, int32_t x, int32_t y, int32_t energy);
    void Draw() override;
    bool Step() override;

private:
    void Move();
    void Fire();
};

// --- object memory -----------------------------------------------------------
// Raw memory for an object, or null. Tests and fault storms may make it fail.
void* AllocateActor(size_t size);
void Dispose(TActor* actor);
// When set and returning true, the next allocation fails.
extern std::function<bool()> ActorAllocationFails;

template <class T>
T* NewActor() {
    void* memory = AllocateActor(sizeof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

template <class T>
T* TMover::Init(uint8_t kind, int32_t x, int32_t y, int32_t energy, Real6 velX, Real6 velY, Real6 accX, Real6 accY) {
    T* object = NewActor<T>();
    if (object != nullptr) object->InitMover(kind, x, y, energy, velX, velY, accX, accY);
    return object;
}

// --- the table -------------------------------------------------------------
// A set of slots, bit s of the words for slot s.
struct TSlotSet {
    std::array<uint64_t, (MaxActors + 64) / 64> words{};
};

// Slots 1 to 100; element 0 is never used. Objects enter and leave the slots
// only through Set, which keeps each slot's kind beside it and, for every
// kind, the set of slots holding one: a hit scan then visits only the slots
// of its targets, without loading any other object. An object's kind never
// changes once it is in a slot.
class TActorTable {
public:
    TActor* operator[](size_t slot) const { return slots_[slot]; }
    void Set(size_t slot, TActor* actor);
    // The slots holding an object of a kind in `kinds`.
    TSlotSet SlotsOf(TKindSet kinds) const;

    using const_iterator = std::array<TActor*, MaxActors + 1>::const_iterator;
    const_iterator begin() const { return slots_.begin(); }
    const_iterator end() const { return slots_.end(); }

private:
    static constexpr uint8_t NoKind = 0xFF;
    std::array<TActor*, MaxActors + 1> slots_{};
    std::array<uint8_t, MaxActors + 1> kinds_ = EmptyKinds();
    std::array<TSlotSet, 8 * sizeof(TKindSet)> slotsOfKind_{};

    static constexpr std::array<uint8_t, MaxActors + 1> EmptyKinds() {
        std::array<uint8_t, MaxActors + 1> kinds{};
        for (uint8_t& kind : kinds) kind = NoKind;
        return kinds;
    }
};

extern TActorTable Actors;
bool FreeSlot(int32_t& slot);

// --- light -------------------------------------------------------------------
// Empty until the scene starts.
extern TLightStamp LightStamp;

// Adds light of the tint (0 red, 1 green, 2 blue) in the stamp's shape into
// the locked back buffer, with the stamp's top-left at (x, y).
void BlendLight(uint8_t tint, int32_t x, int32_t y, const TLightStamp* stamp, int32_t intensity);

}  // namespace Subunit7
