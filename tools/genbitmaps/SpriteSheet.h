#pragma once
// Test1.BMP: the sprite sheet (black is the transparent colour).

#include "genbitmaps/Paint.h"

namespace GenBitmaps {

Image DrawSpriteSheet();

}  // namespace GenBitmaps
