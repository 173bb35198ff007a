#pragma once
// The SDL2 backend: the form's window (full screen by default, or an
// ordinary window at an integer scale; F11 switches), frames paced to 60
// a second (or another chosen pace), keyboard, gamepad and window events as queued messages,
// screenshots (PrintScreen), message boxes and the beep.
// Only this backend includes SDL; this header does not.

#include <memory>
#include <string>

#include "Platform/Backends.h"
#include "Platform/KeyBindings.h"

namespace Platform {

struct SdlOptions {
    bool fullScreen = true;     // at the start; F11 switches while it runs
    bool linearFilter = false;  // smooth scaling instead of sharp pixels
    bool integerScale = false;  // full screen: whole multiples of the picture only
    int32_t windowScale = 0;    // the window's multiple of the picture; 0: the largest that fits
    int32_t display = -1;       // SDL's number of the monitor to open on; below 0: the desktop's choice
    bool vsync = true;          // false: frames are shown as fast as they come, unpaced
    int32_t fps = 60;           // frames a second; 0: the display's refresh
    std::string appId;          // the desktop entry's ID: the window's app_id and class
    KeyBindings keys;           // the pads' buttons; the keys that switch full screen, take a screenshot, pause
};

class SdlBackend final : public SystemBackend, public DisplayBackend {
public:
    explicit SdlBackend(SdlOptions options);
    ~SdlBackend() override;

    // --- SystemBackend
    HWND CreateWindow(const WindowDesign& design) override;
    void ShowWindow(HWND window) override;
    void SetWindowStyle(HWND window, const WindowStyle& style) override;
    void DestroyWindow(HWND window) override;
    bool HasDisplay() const override;
    bool PeekMessage(TMsg& msg) override;
    void WaitMessage() override;
    void PostMessage(const TMsg& msg) override;
    uint32_t TickCount() override;
    void Beep() override;
    void ShowMessageBox(BoxKind kind, const std::string& title, const std::string& text) override;

    // --- DisplayBackend
    bool OpenDisplay() override;
    void CloseDisplay() override;
    DisplayStatus TakeExclusive(HWND window) override;
    DisplayStatus SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
    uint32_t RedMask() const override { return RedHighMask; }
    uint64_t LossEpoch() const override;
    bool DisplayAvailable() const override;
    void Present(const DisplayFrame& frame, bool wait) override;
    void ShowDesktop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
