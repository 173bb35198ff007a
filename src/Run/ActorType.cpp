/*
 * Finds an object's enum value by trying one dynamic_cast after another, and gives each value a
 * fixed name.
 */
#include "Run/ActorType.h"

namespace Run {

using namespace Subunit7;

// The first cast that succeeds decides, so a class derived from another one listed must be tested
// before its base.
ActorType TypeOf(const TActor& actor) {
    if (dynamic_cast<const TPlayer*>(&actor)) return ActorType::Player;
    if (dynamic_cast<const TEnemy*>(&actor)) return ActorType::Enemy;
    if (dynamic_cast<const TStreak*>(&actor)) return ActorType::Streak;
    if (dynamic_cast<const TFlare*>(&actor)) return ActorType::Flare;
    if (dynamic_cast<const TBullet*>(&actor)) return ActorType::Bullet;
    return ActorType::Other;
}

const char* TypeName(ActorType type) {
    switch (type) {
        case ActorType::Player: return "TPlayer";
        case ActorType::Enemy: return "TEnemy";
        case ActorType::Streak: return "TStreak";
        case ActorType::Flare: return "TFlare";
        case ActorType::Bullet: return "TBullet";
        case ActorType::Other: break;
    }
    return "TActor";
}

}  // namespace Run
