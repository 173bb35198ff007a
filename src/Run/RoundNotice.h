#pragma once
// What the display shows over the picture once a round is over.

#include <string>

#include "MainUnt7/MainUnt7.h"
#include "Platform/KeyBindings.h"

namespace Run {

// The lines for each end of a round, naming the keys the player has bound to
// play again and to quit (the first of each), so a rebound key is the one
// the picture names.
class RoundNotices {
public:
    explicit RoundNotices(const Platform::KeyBindings& keys = Platform::KeyBindings());

    // The lines for the round's end, or null while the round is on.
    const char* For(MainUnt7::RoundEnd round) const;

private:
    std::string shipLost_;
    std::string enemyDestroyed_;
};

}  // namespace Run
