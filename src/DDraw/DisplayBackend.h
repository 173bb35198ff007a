#pragma once
// What our DirectDraw needs from the thing that actually shows pictures.
// Two implementations: the SDL2 window and the headless in-memory display.

#include <cstdint>

#include "DDraw/Faults.h"
#include "Platform/Types.h"

namespace DDraw {

struct DisplayFrame {
    const uint8_t* pixels = nullptr;  // top-left pixel, 3 bytes a pixel
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t redMask = 0xFF0000;  // 0xFF0000: red is byte 2; 0x0000FF: red is byte 0
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // DirectDrawCreate: can a display be opened at all?
    virtual bool OpenDisplay() = 0;
    // Release of the display object: give the display back.
    virtual void CloseDisplay() = 0;
    // Exclusive full screen for the given window (or the windowed stand-in).
    virtual Platform::HRESULT TakeExclusive(Platform::HWND window) = 0;
    virtual Platform::HRESULT SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
    // The pixel format's red mask: 0xFF0000 or 0x0000FF for our surfaces.
    virtual uint32_t RedMask() const = 0;
    // Extra bytes at the end of every surface row (0 normally; tests use more
    // to prove that nothing writes past a row's last pixel).
    virtual int32_t ExtraPitch() const { return 0; }

    // Incremented whenever every surface's memory is taken away.
    virtual uint64_t LossEpoch() const = 0;
    // True while the program holds the display, so surfaces can be restored.
    virtual bool DisplayAvailable() const = 0;

    // Show a flipped primary surface. wait: pace to the display's refresh.
    virtual void Present(const DisplayFrame& frame, bool wait) = 0;
    // Let the desktop (and a dialog over it) be seen until the next Present.
    virtual void ShowDesktop() = 0;

    // Scripted failures; the SDL display has none.
    virtual FaultPlan* Faults() { return nullptr; }
};

// The display used by DirectDrawCreate; set by the program block or a test.
void SetDisplayBackend(DisplayBackend* backend);
DisplayBackend* CurrentDisplayBackend();

}  // namespace DDraw
