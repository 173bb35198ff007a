/*
 * Turns text into a dark translucent box of centred white lines and keeps the result until the
 * text or the picture width changes. Render is the way in: on a change it frees the old surface,
 * opens the font on first need and has Compose break, draw and stack the pieces. The surface stays
 * owned by the TextBox, so a pointer from an earlier call is dead once either input differs.
 */
#include "Backends/Sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Platform/OverlayText.h"

namespace Platform::Sdl {

namespace {

// Sizes in the picture's own pixels (640 x 480); the box scales with it.
constexpr int FontPixels = 22;
constexpr int Padding = 10;
constexpr int LineGap = 4;
constexpr SDL_Color TextColor{255, 255, 255, 255};
constexpr Uint8 BoxAlpha = 170;

// Empty lines are dropped: "a\n\nb" gives "a" and "b", and a trailing newline adds nothing.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

TextBox::~TextBox() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    // The font has to be closed before TTF_Quit shuts the library down.
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (font_ != nullptr || fontFailed_) TTF_Quit();
}

bool TextBox::OpenFont() {
    if (font_ != nullptr) return true;
    if (fontFailed_) return false;
    // Set before the attempt and cleared only on success, so a failure is printed once and not
    // retried.
    fontFailed_ = true;
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "lumaris: no text over the picture: %s\n", TTF_GetError());
        return false;
    }
    font_ = TTF_OpenFont(TextFontPath, FontPixels);
    if (font_ == nullptr) {
        std::fprintf(stderr, "lumaris: no text over the picture: %s\n", TTF_GetError());
        return false;
    }
    fontFailed_ = false;
    return true;
}

SDL_Surface* TextBox::Render(const std::string& text, int pictureWidth) {
    if (text == text_ && pictureWidth == pictureWidth_) return surface_;
    text_ = text;
    pictureWidth_ = pictureWidth;
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    surface_ = text.empty() || !OpenFont() ? nullptr : Compose(text, pictureWidth);
    // Counts up for a null result too, so a box that vanished also reads as a change.
    ++generation_;
    return surface_;
}

SDL_Surface* TextBox::Compose(const std::string& text, int pictureWidth) {
    const auto widthOf = [this](const std::string& piece) {
        int w = 0, h = 0;
        return TTF_SizeUTF8(font_, piece.c_str(), &w, &h) == 0 ? w : 0;
    };
    std::vector<SDL_Surface*> rendered;
    int width = 0, height = 0;
    // Padding comes off both sides first: a 640 wide picture leaves 620 for a piece.
    for (const std::string& line : LinesOf(text))
        for (const std::string& piece : BreakLine(line, pictureWidth - 2 * Padding, widthOf)) {
            SDL_Surface* one = TTF_RenderUTF8_Blended(font_, piece.c_str(), TextColor);
            if (one == nullptr) continue;
            width = std::max(width, one->w);
            // The gap goes only between pieces: two of 26 high give 26 + 4 + 26 = 56, and a box of
            // 76.
            height += one->h + (rendered.empty() ? 0 : LineGap);
            rendered.push_back(one);
        }
    SDL_Surface* box = nullptr;
    if (!rendered.empty())
        box =
            SDL_CreateRGBSurfaceWithFormat(0, width + 2 * Padding, height + 2 * Padding, 32, SDL_PIXELFORMAT_ARGB8888);
    if (box != nullptr) {
        SDL_FillRect(box, nullptr, SDL_MapRGBA(box->format, 0, 0, 0, BoxAlpha));
        int y = Padding;
        for (SDL_Surface* one : rendered) {
            SDL_Rect place{(box->w - one->w) / 2, y, one->w, one->h};
            SDL_SetSurfaceBlendMode(one, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(one, nullptr, box, &place);
            y += one->h + LineGap;
        }
        SDL_SetSurfaceBlendMode(box, SDL_BLENDMODE_BLEND);
    }
    for (SDL_Surface* one : rendered) SDL_FreeSurface(one);
    return box;
}

}  // namespace Platform::Sdl
