#pragma once
// The Win32 backend: the form's window is a real Windows window (full screen
// as a borderless window covering the monitor, or a window at an integer
// scale; F11 switches), the frame is shown from a 32-bit bitmap with
// StretchDIBits, letterboxed; keys come from WM_KEYDOWN/WM_SYSKEYDOWN, the
// clock from QueryPerformanceCounter, the message box is MessageBoxW.
// Gamepads come through XInput, as the keys Platform/GamepadKeys.h gives
// them, while the window has the focus. Focus loss and minimising lose the
// display as full screen did.
// Only Win32Window.cpp includes windows.h; this header does not.

#include <cstdint>
#include <deque>
#include <vector>

#include "Backends/Win32/Win32Window.h"
#include "Platform/Backends.h"
#include "Platform/GamepadKeys.h"

namespace Platform {

struct Win32Options {
    bool fullScreen = true;
    bool smooth = false;
    int32_t windowScale = 1;
    KeyBindings keys;  // the settings' buttons of the pads and keys of full screen
};

class Win32Backend final : public SystemBackend, public DisplayBackend {
public:
    explicit Win32Backend(const Win32Options& options);
    ~Win32Backend() override;

    // --- SystemBackend
    HWND CreateWindow(const WindowDesign& design) override;
    void ShowWindow(HWND window) override;
    void SetWindowStyle(HWND window, const WindowStyle& style) override;
    void DestroyWindow(HWND window) override;
    bool HasDisplay() const override { return true; }
    bool PeekMessage(TMsg& msg) override;
    void WaitMessage() override;
    void PostMessage(const TMsg& msg) override;
    uint32_t TickCount() override;
    void Beep() override;
    void ShowMessageBox(BoxKind kind, const std::string& title, const std::string& text) override;

    // --- DisplayBackend
    bool OpenDisplay() override { return true; }
    void CloseDisplay() override { exclusive_ = false; }
    DisplayStatus TakeExclusive(HWND window) override;
    DisplayStatus SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
    uint32_t RedMask() const override { return RedHighMask; }
    uint64_t LossEpoch() const override { return lossEpoch_; }
    bool DisplayAvailable() const override { return !exclusive_ || displayHeld_; }
    void Present(const DisplayFrame& frame, bool wait) override;
    void ShowDesktop() override {}

private:
    void TakeEvents();
    void Handle(const Win32::Event& event);
    void LoseDisplay();
    void PollPads();

    Win32Options options_;
    std::deque<TMsg> posted_;  // PostMessage: taken before any event
    std::deque<TMsg> events_;  // the window system's, not taken yet
    std::vector<Win32::Event> pumped_;
    std::vector<uint32_t> pixels_;
    PadKeys padKeys_;
    std::vector<PadControls> padsHeld_;  // one reading of the pads
    std::vector<PadKey> padChanges_;     // the keys it pressed or released
    bool focused_ = false;               // the window has the keyboard, and so the pads
    HWND window_ = 0;
    bool exclusive_ = false;
    bool displayHeld_ = true;
    bool dialogOpen_ = false;
    uint64_t lossEpoch_ = 0;
    uint64_t nextFrameAt_ = 0;  // microseconds
};

}  // namespace Platform
