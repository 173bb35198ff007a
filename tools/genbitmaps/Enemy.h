#pragma once
// Kind 5: the enemy.

#include "genbitmaps/Sprite.h"

namespace GenBitmaps {

Sprite DrawEnemy(int width, int height);

}  // namespace GenBitmaps
