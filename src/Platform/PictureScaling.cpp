/*
 * Places a picture in an output, lists the bars left uncovered around it and picks a window scale,
 * in whole pixels throughout except for the display share.
 */
#include "Platform/PictureScaling.h"

#include <algorithm>

namespace Platform {

namespace {

// A window chosen for us fits in this share of the usable display area.
constexpr double WindowShareOfDisplay = 0.9;

Rect Centred(int32_t outputWidth, int32_t outputHeight, int64_t width, int64_t height) {
    Rect rect;
    // A very flat picture can scale down to nothing: 1000 x 1 in an output 100 wide gets height 1
    // * 100 / 1000 = 0, which becomes 1 here.
    rect.w = static_cast<int32_t>(std::max<int64_t>(width, 1));
    rect.h = static_cast<int32_t>(std::max<int64_t>(height, 1));
    rect.x = (outputWidth - rect.w) / 2;
    rect.y = (outputHeight - rect.h) / 2;
    return rect;
}

}  // namespace

Rect PictureRect(int32_t outputWidth, int32_t outputHeight, int32_t pictureWidth, int32_t pictureHeight,
                 bool wholeMultiples) {
    if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return Rect{};
    int32_t whole = std::min(outputWidth / pictureWidth, outputHeight / pictureHeight);
    if (wholeMultiples && whole >= 1)
        return Centred(outputWidth, outputHeight, int64_t{pictureWidth} * whole, int64_t{pictureHeight} * whole);
    // Compare the proportions in integers: the narrower side decides.
    int64_t acrossByHeight = int64_t{outputWidth} * pictureHeight;
    int64_t downByWidth = int64_t{outputHeight} * pictureWidth;
    // A 320 x 240 picture in 1000 x 600 compares 240000 with 192000, so the height decides: 800 x
    // 600 at x = 100.
    if (acrossByHeight <= downByWidth)
        return Centred(outputWidth, outputHeight, outputWidth, int64_t{pictureHeight} * outputWidth / pictureWidth);
    return Centred(outputWidth, outputHeight, int64_t{pictureWidth} * outputHeight / pictureHeight, outputHeight);
}

int BarsAround(int32_t outputWidth, int32_t outputHeight, const Rect& picture, Rect bars[4]) {
    int n = 0;
    const int32_t bottom = picture.y + picture.h;
    const int32_t right = picture.x + picture.w;
    // The bars above and below span the whole width, the side bars only the picture's height, so
    // no two overlap.
    if (picture.y > 0) bars[n++] = Rect{0, 0, outputWidth, picture.y};
    if (bottom < outputHeight) bars[n++] = Rect{0, bottom, outputWidth, outputHeight - bottom};
    if (picture.x > 0) bars[n++] = Rect{0, picture.y, picture.x, picture.h};
    if (right < outputWidth) bars[n++] = Rect{right, picture.y, outputWidth - right, picture.h};
    return n;
}

int32_t WindowScale(int32_t chosen, int32_t usableWidth, int32_t usableHeight, int32_t pictureWidth,
                    int32_t pictureHeight) {
    if (chosen > 0) return chosen;
    if (pictureWidth <= 0 || pictureHeight <= 0) return 1;
    // With 1920 x 1080 usable and a 320 x 240 picture, across is 1728 / 320 = 5 and down is 972 /
    // 240 = 4, so the scale is 4.
    int32_t across = static_cast<int32_t>(usableWidth * WindowShareOfDisplay) / pictureWidth;
    int32_t down = static_cast<int32_t>(usableHeight * WindowShareOfDisplay) / pictureHeight;
    return std::max(1, std::min(across, down));
}

}  // namespace Platform
