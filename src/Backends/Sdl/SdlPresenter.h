#pragma once
// Puts flipped frames in the window, converted once per frame from their
// 3-byte rows into 32-bit pixels of a format the output has natively:
//  - with a GPU renderer, into a streaming texture the renderer scales;
//  - without one (SDL's software renderer would copy every frame again,
//    and slowly), straight into the window's own framebuffer.
// Only the bars around the picture are cleared. Where neither way offers a
// 32-bit format, SDL converts a 24-bit texture instead.

#include <cstdint>
#include <string>

#include "Platform/Backends.h"
#include "Platform/PictureScaling.h"
#include "Platform/Presentation.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace Platform::Sdl {

struct PictureScaling {
    bool wholeMultiples = false;  // only whole multiples of the picture's size
    bool linearFilter = false;    // smooth scaling instead of sharp pixels
};

class Presenter {
public:
    Presenter() = default;
    ~Presenter() { Close(); }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Opens the output of the window; vsync asks a GPU renderer to wait for
    // the display's refresh. False, with the reason in words a player can
    // act on, when none can be had.
    bool Open(SDL_Window* window, bool vsync, std::string& why);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    // True when the picture goes straight into the window's framebuffer.
    bool DrawsIntoFramebuffer() const { return renderer_ == nullptr; }
    // True when showing a frame waits for the display's refresh.
    bool WaitsForVsync() const { return waitsForVsync_; }
    const char* OutputName() const;

    // Pictures of that size from now on; the last picture is forgotten.
    bool SetPictureSize(int32_t width, int32_t height);
    void SetScaling(PictureScaling scaling);
    PictureScaling Scaling() const { return scaling_; }

    // Takes the frame as the picture to show; false when it cannot be shown.
    bool Upload(const DisplayFrame& frame);
    // Draws the picture, the bars around it in colour (0x00BBGGRR); only
    // the colour before any picture.
    void Draw(uint32_t color);
    // Draws a box of text (Backends/Sdl/SdlText.h) centred over the picture,
    // scaled as the picture is; generation tells a new box from the last.
    void DrawOverlay(SDL_Surface* box, unsigned generation);
    // Shows what was drawn.
    void Show();
    bool HasPicture() const { return hasPicture_; }
    // The framebuffer path keeps no copy of the picture: this reads the one
    // it drew back out of the framebuffer (or its staging copy) into kept,
    // in the order it was given. Only right before text is drawn over it;
    // false on a GPU renderer or when the framebuffer was replaced since.
    bool ReadBack(KeptFrame& kept) const;
    int32_t PictureWidth() const { return width_; }

private:
    bool CreateTexture(bool redLow);
    void FreeTexture();
    bool UploadToTexture(const DisplayFrame& frame, bool redLow);
    bool DrawIntoWindowSurface(const DisplayFrame& frame, bool redLow);
    void DrawTexture(uint32_t color);
    void FillWindowSurface(uint32_t color, const Rect* except);
    void ReadBackFramebuffer(const SDL_Surface& surface, KeptFrame& kept) const;
    Rect OverlayPlace(const SDL_Surface& box, int32_t outputWidth, int32_t outputHeight) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // null: the window's framebuffer
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* staging_ = nullptr;  // framebuffer path, smoothed or an odd format
    FitPlan fit_;                     // framebuffer path, scaled by a fraction
    bool waitsForVsync_ = false;
    int32_t width_ = 640;
    int32_t height_ = 480;
    bool wide_ = false;    // a 32-bit texture we fill; false: SDL's 24-bit one
    bool redLow_ = false;  // the source order the texture was made for
    Layout32 layout_;
    PictureScaling scaling_;
    bool hasPicture_ = false;
    SDL_Texture* overlay_ = nullptr;  // the last box of text, as a texture
    unsigned overlayGeneration_ = 0;
    // Framebuffer path: what the framebuffer holds, for a redraw.
    SDL_Surface* drawnSurface_ = nullptr;
    int32_t drawnWidth_ = 0;
    int32_t drawnHeight_ = 0;
    bool drawnStaged_ = false;   // drawn through staging_, which holds the picture unscaled
    uint32_t drawnRedMask_ = 0;  // the order of the frame drawn
};

}  // namespace Platform::Sdl
