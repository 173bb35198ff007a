#pragma once
// The concrete type of a scene object, as traces name it and state digests
// count it.

#include <cstdint>

#include "Subunit7/Subunit7.h"

namespace Run {

// The numbers are part of the state digest: never renumber them.
enum class ActorType : uint8_t { Player = 1, Enemy = 2, Streak = 3, Flare = 4, Bullet = 5, Other = 6 };

ActorType TypeOf(const Subunit7::TActor& actor);
const char* TypeName(ActorType type);

}  // namespace Run
