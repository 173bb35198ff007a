#pragma once
// Test2.BMP: the space background.

#include "genbitmaps/Paint.h"

namespace GenBitmaps {

Image DrawBackground();

}  // namespace GenBitmaps
