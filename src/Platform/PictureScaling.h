#pragma once
// Where the picture goes in the window: the user's scaling choices as
// plain arithmetic, apart from any window system, so every rule can be
// tested alone and every window backend places its picture alike.

#include <cstdint>

namespace Platform {

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The picture centred in an output of the given size at the largest scale
// that fits and keeps its proportions; with wholeMultiples, only a whole
// multiple of its size (unless not even one fits, when it shrinks to fit).
Rect PictureRect(int32_t outputWidth, int32_t outputHeight, int32_t pictureWidth, int32_t pictureHeight,
                 bool wholeMultiples);

// The parts of the output a picture placed there leaves uncovered: at most
// four bars (above, below, left, right). Returns how many were written.
int BarsAround(int32_t outputWidth, int32_t outputHeight, const Rect& picture, Rect bars[4]);

// The window's scale: the chosen one, or else the largest whole multiple of
// the picture that fits the usable area's share comfortably (at least 1).
int32_t WindowScale(int32_t chosen, int32_t usableWidth, int32_t usableHeight, int32_t pictureWidth,
                    int32_t pictureHeight);

}  // namespace Platform
