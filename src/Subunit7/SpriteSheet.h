#pragma once
// The screen's size and where each kind's sprite lies on the sprite sheet:
// the scene draws by them, the form sets its display mode by them, and the
// bitmap generator paints the sheet by them, so they are written only here.

#include <array>
#include <cstdint>

#include "Platform/Types.h"

namespace Subunit7 {

inline constexpr int32_t ScreenWidth = 640;
inline constexpr int32_t ScreenHeight = 480;

// Sprite rectangles on the sprite sheet, by kind.
inline constexpr std::array<Platform::TRect, 6> SpriteRects = {{
    {0, 0, 27, 11},     // 0: the player's bullet
    {30, 0, 70, 22},    // 1: flares and streaks; the light stamp's shape
    {73, 0, 84, 11},    // 2: the enemy's bullet
    {0, 26, 52, 95},    // 3: the ship, first frame
    {56, 26, 108, 95},  // 4: the ship, second frame
    {7, 99, 257, 369},  // 5: the enemy
}};

}  // namespace Subunit7
