/*
 * Feeds the scene into one running hash, slot by slot and then the seed. The result depends on the
 * order and width of everything fed, so adding, dropping or moving a field changes the digests and
 * recordings made before no longer match.
 */
#include "Run/StateDigest.h"

#include <cstdio>

#include "Run/ActorType.h"
#include "Subunit7/Real6.h"
#include "Subunit7/Subunit7.h"

namespace Run {

using namespace Subunit7;

namespace {

// The byte is mixed in before the multiplication; the other order would be plain FNV-1, with
// different values.
class Fnv1a64 {
public:
    void Byte(uint8_t byte) {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ull;
    }
    void Word(uint32_t word) {
        // Shifts make the order independent of the machine: 0x01020304 goes in as 04, 03, 02, 01.
        for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<uint8_t>(word >> shift));
    }
    void Int(int32_t value) { Word(static_cast<uint32_t>(value)); }
    void Real(const Real6& real) {
        for (uint8_t byte : real.Bytes()) Byte(byte);
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

void AddActor(Fnv1a64& hash, const TActor& actor) {
    const ActorType type = TypeOf(actor);
    hash.Byte(static_cast<uint8_t>(type));
    hash.Byte(actor.Kind);
    hash.Int(actor.Width);
    hash.Int(actor.Height);
    hash.Int(actor.X);
    hash.Int(actor.Y);
    hash.Real(actor.PosX);
    hash.Real(actor.PosY);
    hash.Int(actor.Energy);
    hash.Int(actor.SrcRect.Left);
    hash.Int(actor.SrcRect.Top);
    hash.Int(actor.SrcRect.Right);
    hash.Int(actor.SrcRect.Bottom);
    // The type byte hashed first tells apart objects that add different fields here.
    if (const auto* mover = dynamic_cast<const TMover*>(&actor)) {
        hash.Real(mover->VelX);
        hash.Real(mover->VelY);
        hash.Real(mover->AccX);
        hash.Real(mover->AccY);
    }
    if (const auto* player = dynamic_cast<const TPlayer*>(&actor)) {
        hash.Int(player->Frame);
        hash.Word(player->FrameTick);
        hash.Int(player->FireDelay);
    }
}

}  // namespace

uint64_t StateDigest() {
    Fnv1a64 hash;
    for (int slot = 1; slot <= MaxActors; ++slot) {
        if (Actors[slot] == nullptr) {
            hash.Byte(0);  // an empty slot: no type has number 0
            continue;
        }
        AddActor(hash, *Actors[slot]);
    }
    hash.Word(RandSeed());
    return hash.Value();
}

std::string DigestHex(uint64_t digest) {
    // Sixteen digits and the closing null; a digest of 255 gives fourteen zeros and then ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace Run
