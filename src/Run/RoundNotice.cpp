/*
 * Maps the way a round ended to a fixed two-line text; these are string literals, so the caller
 * frees nothing.
 */
#include "Run/RoundNotice.h"

namespace Run {

const char* RoundNotice(MainUnt7::RoundEnd round) {
    switch (round) {
        case MainUnt7::RoundEnd::ShipLost: return "Ship lost\nEnter: play again   Esc: quit";
        case MainUnt7::RoundEnd::EnemyDestroyed: return "Enemy destroyed\nEnter: play again   Esc: quit";
        case MainUnt7::RoundEnd::None: break;
    }
    return nullptr;
}

}  // namespace Run
