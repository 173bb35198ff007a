#pragma once
// The small sprites: the player's bullet (kind 0), the light shape of flares
// and streaks (kind 1) and the enemy's bullet (kind 2).

#include "genbitmaps/Sprite.h"

namespace GenBitmaps {

// A bolt with a hot head pointing right.
Sprite DrawPlayerBullet(int width, int height);
// An ellipse inscribed in its rectangle, bright at the centre.
Sprite DrawLightShape(int width, int height);
// A round orb of green-cored magenta plasma.
Sprite DrawEnemyBullet(int width, int height);

}  // namespace GenBitmaps
