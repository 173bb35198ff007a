#pragma once
// Lines of text over the picture (a round's end, "Paused", a saved
// screenshot's path): drawn with SDL_ttf in a dark box, at the picture's own
// size, into a surface the presenter scales with the picture; a line wider
// than the picture is broken (Platform/OverlayText.h). Only what is shown
// gets it: the frames, captures and traces never hold it.

#include <string>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace Platform::Sdl {

// The font, from Debian's fonts-dejavu-core.
inline constexpr const char* TextFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class TextBox {
public:
    TextBox() = default;
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    // The lines of text ("\n" between them) as a surface with alpha no wider
    // than the picture, or null for none or when no font can be had; kept
    // until the text or the width changes.
    SDL_Surface* Render(const std::string& text, int pictureWidth);
    // Changes each time Render makes a new surface.
    unsigned Generation() const { return generation_; }

private:
    bool OpenFont();
    SDL_Surface* Compose(const std::string& text, int pictureWidth);

    TTF_Font* font_ = nullptr;
    bool fontFailed_ = false;
    std::string text_;
    int pictureWidth_ = 0;
    SDL_Surface* surface_ = nullptr;
    unsigned generation_ = 0;
};

}  // namespace Platform::Sdl
