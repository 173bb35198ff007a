#pragma once
// Our DirectDraw: one display object and its software surfaces of 3 bytes a
// pixel in ordinary memory. The calls keep the names, flags and result codes
// the game was written against; behind them sits a DisplayBackend that shows
// the primary surface (an SDL window, or memory in headless runs).

#include <cstdint>
#include <vector>

#include "DDraw/KeyRuns.h"
#include "Platform/Backends.h"
#include "Platform/Faults.h"
#include "Platform/Gdi.h"
#include "Platform/Types.h"

namespace DDraw {

using Platform::DisplayBackend;
using Platform::HDC;
using Platform::HRESULT;
using Platform::HWND;
using Platform::RECT;
// The calls that scripted failures can hit, as the display backend's plan names them.
using Platform::DDCall;
using Platform::FaultPlan;
using Platform::FaultRule;

// --- result codes -------------------------------------------------------
inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
// Codes of our own for the other failures; nothing in the game tests them by value.
inline constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760300u);
inline constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x88760301u);
inline constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x88760302u);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x88760303u);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = static_cast<HRESULT>(0x88760304u);
inline constexpr HRESULT DDERR_NODISPLAY = static_cast<HRESULT>(0x88760305u);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x88760306u);

// --- flags ----------------------------------------------------------------
inline constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
inline constexpr uint32_t DDSCL_ALLOWREBOOT = 0x2;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;

inline constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_FLIP = 0x10;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;

inline constexpr uint32_t DDCKEY_SRCBLT = 0x8;
inline constexpr uint32_t DDLOCK_WAIT = 0x1;
inline constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x0;
inline constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
inline constexpr uint32_t DDFLIP_WAIT = 0x1;

// The description size the game passes in dwSize; our records are checked
// against it rather than against sizeof, which differs between builds.
inline constexpr uint32_t DDSURFACEDESC_SIZE = 108;
inline constexpr uint32_t DDPIXELFORMAT_SIZE = 32;

struct DDSCAPS {
    uint32_t dwCaps = 0;
};

struct DDPIXELFORMAT {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwRGBBitCount = 0;
    uint32_t dwRBitMask = 0;
    uint32_t dwGBitMask = 0;
    uint32_t dwBBitMask = 0;
};

struct DDCOLORKEY {
    uint32_t dwColorSpaceLowValue = 0;
    uint32_t dwColorSpaceHighValue = 0;
};

struct DDSURFACEDESC {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwHeight = 0;
    uint32_t dwWidth = 0;
    int32_t lPitch = 0;
    uint32_t dwBackBufferCount = 0;
    void* lpSurface = nullptr;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

class IDirectDraw;

// A surface: pixels in ordinary memory plus the state DirectDraw keeps for it.
class IDirectDrawSurface {
public:
    HRESULT GetAttachedSurface(const DDSCAPS* caps, IDirectDrawSurface** attached);
    HRESULT GetPixelFormat(DDPIXELFORMAT* format);
    HRESULT SetColorKey(uint32_t flags, const DDCOLORKEY* key);
    HRESULT Lock(const RECT* rect, DDSURFACEDESC* desc, uint32_t flags, void* event);
    HRESULT Unlock(void* surfaceData);
    HRESULT BltFast(int32_t x, int32_t y, IDirectDrawSurface* source, const RECT* sourceRect, uint32_t flags);
    HRESULT Flip(IDirectDrawSurface* target, uint32_t flags);
    HRESULT Restore();
    HRESULT IsLost() const;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
    HRESULT GetDC(HDC* dc);
    HRESULT ReleaseDC(HDC dc);
    uint32_t Release();

    // Inspection for the backends and tests; the game never calls these.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Pitch() const { return pitch_; }
    const uint8_t* Pixels() const { return pixels_; }
    uint8_t* MutablePixels() {
        PixelsMayChange();
        return pixels_;
    }
    bool IsLocked() const { return locked_; }

private:
    friend class IDirectDraw;
    IDirectDrawSurface(IDirectDraw* owner, int32_t width, int32_t height, int32_t pitch);
    ~IDirectDrawSurface();
    IDirectDrawSurface(const IDirectDrawSurface&) = delete;
    IDirectDrawSurface& operator=(const IDirectDrawSurface&) = delete;

    // Whatever was known of the pixels is forgotten.
    void PixelsMayChange() {
        keyRuns_.Invalidate();
        stretched_ = Platform::StretchRecord{};
    }
    bool Allocate();
    void FreePixels();
    bool Lost() const;
    HRESULT Before(DDCall call) const;
    void CopyRows(const IDirectDrawSurface& source, int64_t left, int64_t top, int64_t right, int64_t bottom,
                  int64_t dx, int64_t dy);
    void CopyKeyedRows(IDirectDrawSurface& source, const RECT& onSource, int64_t left, int64_t top, int64_t right,
                       int64_t bottom, int64_t dx, int64_t dy);
    void CopyKeyedPixels(const IDirectDrawSurface& source, int64_t left, int64_t top, int64_t right, int64_t bottom,
                         int64_t dx, int64_t dy);

    IDirectDraw* owner_;
    int32_t width_;
    int32_t height_;
    int32_t pitch_;
    uint8_t* pixels_ = nullptr;
    uint64_t epoch_ = 0;  // the display's loss epoch at which our memory was valid
    bool locked_ = false;
    bool hasColorKey_ = false;
    DDCOLORKEY colorKey_;
    bool primary_ = false;
    bool backBuffer_ = false;
    IDirectDrawSurface* attached_ = nullptr;  // primary <-> back buffer
    HDC dc_ = nullptr;
    // The opaque runs under the colour key, while the pixels stay as they were.
    KeyRuns keyRuns_;
    // The bitmap stretched onto us through our device context, while the
    // pixels stay as it left them.
    Platform::StretchRecord stretched_;
    std::vector<uint8_t> beforeLock_;  // the pixels a lock found, while they are known
};

// The display object. Owns its surfaces: releasing it releases what is left.
class IDirectDraw {
public:
    HRESULT SetCooperativeLevel(HWND window, uint32_t flags);
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t refreshRate,
                           uint32_t flags);
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer);
    HRESULT FlipToGDISurface();
    uint32_t Release();

    DisplayBackend& Backend() { return backend_; }
    size_t LiveSurfaces() const { return surfaces_.size(); }

private:
    friend class IDirectDrawSurface;
    friend HRESULT DirectDrawCreate(void* guid, IDirectDraw** object, void* outer);
    explicit IDirectDraw(DisplayBackend& backend) : backend_(backend) {}
    ~IDirectDraw() = default;
    IDirectDraw(const IDirectDraw&) = delete;
    IDirectDraw& operator=(const IDirectDraw&) = delete;

    HRESULT CreatePrimary(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);
    HRESULT CreateOffscreen(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);
    IDirectDrawSurface* NewSurface(int32_t width, int32_t height);
    int32_t PitchFor(int32_t width) const;
    void SurfaceGone(IDirectDrawSurface* surface);

    DisplayBackend& backend_;
    bool exclusive_ = false;
    bool modeSet_ = false;
    int32_t modeWidth_ = 0;
    int32_t modeHeight_ = 0;
    IDirectDrawSurface* primary_ = nullptr;
    std::vector<IDirectDrawSurface*> surfaces_;
};

// Creates the display object on the current backend. guid must be null (the
// default display) and outer null.
HRESULT DirectDrawCreate(void* guid, IDirectDraw** object, void* outer);

// Surfaces and objects alive across the process, for leak checks in tests.
int LiveDirectDrawObjects();

}  // namespace DDraw
