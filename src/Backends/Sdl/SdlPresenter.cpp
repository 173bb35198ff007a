#include "Backends/Sdl/SdlPresenter.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "Backends/Sdl/SdlGpu.h"
#include "Backends/Sdl/SdlX11.h"

namespace Platform::Sdl {

namespace {

void ReportSdlError(const char* what) { std::fprintf(stderr, "lumaris: %s: %s\n", what, SDL_GetError()); }

// Nothing SDL offers can show the window; a display of fewer than 24 bits
// a pixel is the usual cause, and said in words a player can act on.
std::string NoOutputReason(SDL_Window* window) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    // SDL knows no format for a colour-map display: X says its depth.
    const int bits = format != SDL_PIXELFORMAT_UNKNOWN ? SDL_BITSPERPIXEL(format) : WindowDepth(window);
    if (bits > 0 && bits < 24)
        return "The display has " + std::to_string(bits) +
               " bits a pixel, and the game needs true colour (24 bits or more)";
    return std::string("SDL cannot create a renderer: ") + SDL_GetError();
}

// The channel shifts of a 32-bit format with 8-bit red, green and blue.
std::optional<Layout32> LayoutOf(Uint32 format) {
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PIXELTYPE(format) != SDL_PIXELTYPE_PACKED32 || !SDL_PixelFormatEnumToMasks(format, &bits, &r, &g, &b, &a))
        return std::nullopt;
    auto shiftOf = [](Uint32 mask) -> int {
        for (int shift = 0; shift <= 24; shift += 8)
            if (mask == (Uint32{0xFF} << shift)) return shift;
        return -1;
    };
    Layout32 layout{shiftOf(r), shiftOf(g), shiftOf(b), ~(r | g | b)};
    if (layout.redShift < 0 || layout.greenShift < 0 || layout.blueShift < 0) return std::nullopt;
    return layout;
}

// The renderer's first 32-bit format: the one it has natively.
std::optional<Uint32> NativeFormat(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return std::nullopt;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (LayoutOf(info.texture_formats[i])) return info.texture_formats[i];
    return std::nullopt;
}

// An OpenGL renderer on a GL that runs on the processor (Mesa's llvmpipe,
// softpipe or swrast, as under a virtual X server) is no GPU either.
bool RunsGlInSoftware() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(GlRenderer) : nullptr;
    if (name == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return SDL_strstr(text, "llvmpipe") != nullptr || SDL_strstr(text, "softpipe") != nullptr ||
           SDL_strstr(text, "swrast") != nullptr;
}

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    return SDL_strncmp(info.name, "opengl", 6) == 0 && RunsGlInSoftware();
}

SDL_Rect ToSdl(const Rect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// The picture's place when it is a whole multiple of its size; 0 otherwise.
int32_t WholeScale(const Rect& place, int32_t width, int32_t height) {
    if (place.w % width != 0 || place.h % height != 0 || place.w / width != place.h / height) return 0;
    return place.w / width;
}

}  // namespace

bool Presenter::Open(SDL_Window* window, bool vsync, std::string& why) {
    Close();
    // When we write the framebuffer ourselves it must be the window's own
    // memory, not a texture of a GL renderer (on a machine without a GPU,
    // one that runs in software at several times the cost).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 waits = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = nullptr;
    // Without a GPU an accelerated renderer is not even tried: SDL would
    // remake the window for OpenGL first.
    if (Sdl::GpuMayDraw()) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | waits);
        if (renderer != nullptr && IsSoftware(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    // Without a GPU we write the window's framebuffer ourselves, where SDL
    // has one for this display: on a deep-colour (30-bit) display it has
    // none, and the renderer on the processor is the way left.
    if (renderer == nullptr && SDL_GetWindowSurface(window) == nullptr)
        renderer = SDL_CreateRenderer(window, -1, waits);
    if (renderer == nullptr && SDL_GetWindowSurface(window) == nullptr) {
        why = NoOutputReason(window);
        return false;
    }
    window_ = window;
    renderer_ = renderer;
    SDL_RendererInfo info{};
    waitsForVsync_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                     (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
}

void Presenter::SetScaling(PictureScaling scaling) {
    if (texture_ != nullptr && scaling.linearFilter != scaling_.linearFilter)
        SDL_SetTextureScaleMode(texture_, scaling.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    scaling_ = scaling;
}

void Presenter::Close() {
    FreeTexture();
    if (overlay_ != nullptr) SDL_DestroyTexture(overlay_);
    overlay_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    window_ = nullptr;
    waitsForVsync_ = false;
}

const char* Presenter::OutputName() const {
    SDL_RendererInfo info{};
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "framebuffer";
}

void Presenter::FreeTexture() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    texture_ = nullptr;
    staging_ = nullptr;
    hasPicture_ = false;
    drawnSurface_ = nullptr;
}

bool Presenter::SetPictureSize(int32_t width, int32_t height) {
    FreeTexture();
    width_ = width;
    height_ = height;
    return renderer_ == nullptr || CreateTexture(redLow_);
}

bool Presenter::CreateTexture(bool redLow) {
    FreeTexture();
    std::optional<Uint32> native = NativeFormat(renderer_);
    if (native) texture_ = SDL_CreateTexture(renderer_, *native, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    wide_ = texture_ != nullptr;
    if (wide_) {
        layout_ = *LayoutOf(*native);
        // The fill byte is opaque anyway; blending would only cost time.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    } else {
        // Byte 0 blue is SDL's BGR24; byte 0 red its RGB24.
        const Uint32 format = redLow ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_BGR24;
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    }
    if (texture_ == nullptr) {
        ReportSdlError("cannot create the picture's texture");
        return false;
    }
    SDL_SetTextureScaleMode(texture_, scaling_.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    redLow_ = redLow;
    return true;
}

bool Presenter::Upload(const DisplayFrame& frame) {
    if (window_ == nullptr || !frame.Usable()) {
        hasPicture_ = false;
        return false;
    }
    const bool redLow = RedIsLow(frame.redMask);
    if (frame.width != width_ || frame.height != height_) {
        if (!SetPictureSize(frame.width, frame.height)) return false;
    }
    hasPicture_ = renderer_ != nullptr ? UploadToTexture(frame, redLow) : DrawIntoWindowSurface(frame, redLow);
    return hasPicture_;
}

bool Presenter::UploadToTexture(const DisplayFrame& frame, bool redLow) {
    if ((texture_ == nullptr || (!wide_ && redLow != redLow_)) && !CreateTexture(redLow)) return false;
    if (!wide_) return SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.pitch) == 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    Convert24To32(frame.pixels, frame.pitch, redLow, static_cast<uint8_t*>(pixels), pitch, frame.width, frame.height,
                  layout_);
    SDL_UnlockTexture(texture_);
    return true;
}

// The framebuffer path draws at upload: the frame is gone after the call.
bool Presenter::DrawIntoWindowSurface(const DisplayFrame& frame, bool redLow) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    std::optional<Layout32> layout = LayoutOf(surface->format->format);
    const Rect place = PictureRect(surface->w, surface->h, frame.width, frame.height, scaling_.wholeMultiples);
    // Smooth scaling goes through SDL's linear stretch; at one to one there
    // is nothing to smooth.
    int32_t scale = WholeScale(place, frame.width, frame.height);
    if (scaling_.linearFilter && scale > 1) scale = 0;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    // Sharp pixels at any scale are converted straight into place: a whole
    // scale spread by whole pixels, any other by the nearest pixel; the
    // display server reads the framebuffer next, so past our caches.
    const bool direct = layout && (scale >= 1 || !scaling_.linearFilter);
    if (direct) {
        uint8_t* target = base + static_cast<ptrdiff_t>(place.y) * surface->pitch + static_cast<ptrdiff_t>(place.x) * 4;
        if (scale >= 1) {
            Convert24To32Scaled(frame.pixels, frame.pitch, redLow, target, surface->pitch, frame.width, frame.height,
                                scale, *layout, Stores::Streamed);
        } else {
            if (!fit_.Is(frame.width, frame.height, place.w, place.h))
                fit_ = FitPlan(frame.width, frame.height, place.w, place.h);
            Convert24To32Fitted(fit_, frame.pixels, frame.pitch, redLow, target, surface->pitch, *layout,
                                Stores::Streamed);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!direct) {
        // Smooth scaling, or an odd framebuffer: convert, then let SDL scale
        // and convert into place.
        if (staging_ == nullptr)
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, SDL_PIXELFORMAT_XRGB8888);
        if (staging_ == nullptr) return false;
        Convert24To32(frame.pixels, frame.pitch, redLow, static_cast<uint8_t*>(staging_->pixels), staging_->pitch,
                      frame.width, frame.height, *LayoutOf(SDL_PIXELFORMAT_XRGB8888));
        SDL_Rect target = ToSdl(place);
        const int scaled = scaling_.linearFilter && layout && surface->format->format == SDL_PIXELFORMAT_XRGB8888
                               ? SDL_SoftStretchLinear(staging_, nullptr, surface, &target)
                               : SDL_BlitScaled(staging_, nullptr, surface, &target);
        if (scaled != 0) return false;
    }
    drawnSurface_ = surface;
    drawnStaged_ = !direct;
    drawnRedMask_ = frame.redMask;
    drawnWidth_ = surface->w;
    drawnHeight_ = surface->h;
    return true;
}

bool Presenter::ReadBack(KeptFrame& kept) const {
    if (window_ == nullptr || renderer_ != nullptr || !hasPicture_) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface != drawnSurface_ || surface->w != drawnWidth_ || surface->h != drawnHeight_)
        return false;
    if (drawnStaged_) {
        if (staging_ == nullptr) return false;
        ReadBackFramebuffer(*staging_, kept);
        return true;
    }
    if (!LayoutOf(surface->format->format)) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    ReadBackFramebuffer(*surface, kept);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Each pixel of the picture from the middle of the place it was drawn at:
// at a whole scale (and any enlargement by the nearest pixel) exactly it.
void Presenter::ReadBackFramebuffer(const SDL_Surface& surface, KeptFrame& kept) const {
    const Layout32 layout = *LayoutOf(surface.format->format);
    const Rect place = &surface == staging_
                           ? Rect{0, 0, width_, height_}
                           : PictureRect(surface.w, surface.h, width_, height_, scaling_.wholeMultiples);
    kept.Resize(width_, height_, drawnRedMask_);
    const int red = RedByte(drawnRedMask_);
    uint8_t* to = kept.Rows();
    for (int32_t y = 0; y < height_; ++y) {
        const int32_t row = place.y + static_cast<int32_t>((int64_t{2} * y + 1) * place.h / (int64_t{2} * height_));
        const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) +
                                                             static_cast<ptrdiff_t>(row) * surface.pitch);
        for (int32_t x = 0; x < width_; ++x, to += 3) {
            const int32_t column =
                place.x + static_cast<int32_t>((int64_t{2} * x + 1) * place.w / (int64_t{2} * width_));
            const uint32_t pixel = line[column];
            to[red] = static_cast<uint8_t>(pixel >> layout.redShift);
            to[1] = static_cast<uint8_t>(pixel >> layout.greenShift);
            to[2 - red] = static_cast<uint8_t>(pixel >> layout.blueShift);
        }
    }
}

void Presenter::Draw(uint32_t color) {
    if (window_ == nullptr) return;
    if (renderer_ != nullptr) {
        DrawTexture(color);
        return;
    }
    // The framebuffer holds the picture already, unless it was replaced.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const bool kept =
        hasPicture_ && surface == drawnSurface_ && surface->w == drawnWidth_ && surface->h == drawnHeight_;
    if (!kept) {
        hasPicture_ = false;
        FillWindowSurface(color, nullptr);
        return;
    }
    const Rect place = PictureRect(surface->w, surface->h, width_, height_, scaling_.wholeMultiples);
    FillWindowSurface(color, &place);
}

void Presenter::FillWindowSurface(uint32_t color, const Rect* except) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const Uint32 value = SDL_MapRGB(surface->format, static_cast<Uint8>(color), static_cast<Uint8>(color >> 8),
                                    static_cast<Uint8>(color >> 16));
    if (except == nullptr) {
        SDL_FillRect(surface, nullptr, value);
        return;
    }
    Rect bars[4];
    const int count = BarsAround(surface->w, surface->h, *except, bars);
    for (int i = 0; i < count; ++i) {
        SDL_Rect rect = ToSdl(bars[i]);
        SDL_FillRect(surface, &rect, value);
    }
}

void Presenter::DrawTexture(uint32_t color) {
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(color), static_cast<Uint8>(color >> 8),
                           static_cast<Uint8>(color >> 16), SDL_ALPHA_OPAQUE);
    int outputWidth = 0, outputHeight = 0;
    if (!hasPicture_ || SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) {
        SDL_RenderClear(renderer_);
        return;
    }
    const Rect place = PictureRect(outputWidth, outputHeight, width_, height_, scaling_.wholeMultiples);
    Rect bars[4];
    const int count = BarsAround(outputWidth, outputHeight, place, bars);
    SDL_Rect rects[4];
    for (int i = 0; i < count; ++i) rects[i] = ToSdl(bars[i]);
    if (count > 0) SDL_RenderFillRects(renderer_, rects, count);
    const SDL_Rect target = ToSdl(place);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
}

// The box at the picture's scale, centred on the picture.
Rect Presenter::OverlayPlace(const SDL_Surface& box, int32_t outputWidth, int32_t outputHeight) const {
    const Rect picture = PictureRect(outputWidth, outputHeight, width_, height_, scaling_.wholeMultiples);
    const int32_t w = static_cast<int32_t>(int64_t{box.w} * picture.w / width_);
    const int32_t h = static_cast<int32_t>(int64_t{box.h} * picture.h / height_);
    return Rect{picture.x + (picture.w - w) / 2, picture.y + (picture.h - h) / 2, w, h};
}

void Presenter::DrawOverlay(SDL_Surface* box, unsigned generation) {
    if (window_ == nullptr || box == nullptr || width_ <= 0 || height_ <= 0) return;
    if (renderer_ == nullptr) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return;
        SDL_Rect target = ToSdl(OverlayPlace(*box, surface->w, surface->h));
        SDL_BlitScaled(box, nullptr, surface, &target);
        return;
    }
    if (overlay_ == nullptr || generation != overlayGeneration_) {
        if (overlay_ != nullptr) SDL_DestroyTexture(overlay_);
        overlay_ = SDL_CreateTextureFromSurface(renderer_, box);
        overlayGeneration_ = generation;
        if (overlay_ == nullptr) return;
        SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(overlay_, SDL_ScaleModeLinear);
    }
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return;
    const SDL_Rect target = ToSdl(OverlayPlace(*box, outputWidth, outputHeight));
    SDL_RenderCopy(renderer_, overlay_, nullptr, &target);
}

void Presenter::Show() {
    if (window_ == nullptr) return;
    if (renderer_ != nullptr)
        SDL_RenderPresent(renderer_);
    else
        SDL_UpdateWindowSurface(window_);
}

}  // namespace Platform::Sdl
