#pragma once
// The Win32 backend: the form's window is a real Windows window (full screen
// as a borderless window covering the monitor, or a window at an integer
// scale; F11 switches), the frame is shown from a 32-bit bitmap with
// StretchDIBits, letterboxed; keys come from WM_KEYDOWN/WM_SYSKEYDOWN, the
// clock from QueryPerformanceCounter, the message box is MessageBoxW.
// Gamepads come through XInput, as the keys Platform/GamepadKeys.h gives
// them, while the window has the focus. Focus loss and minimising lose the
// display as full screen did. Frames are paced by Platform/FramePacer.h;
// the window may be resized and maximised, the picture fitted to it
// (Platform/PictureScaling.h), and an ordinary window's place is remembered
// for the next run (Platform/WindowMemory.h). PrintScreen saves the shown frame into the
// Pictures folder (Platform/Screenshot.h); Pause stops the frames as
// minimising does, with "Paused" over the last picture.
// Only Win32Window.cpp includes windows.h; this header does not.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Backends/Win32/Win32Window.h"
#include "Platform/Backends.h"
#include "Platform/FramePacer.h"
#include "Platform/GamepadKeys.h"
#include "Platform/Screenshot.h"

namespace Platform {

struct Win32Options {
    bool fullScreen = true;
    bool smooth = false;
    int32_t windowScale = 1;
    bool integerScale = false;  // the picture in whole multiples of its size only
    int32_t display = -1;       // the monitor to open on, from 0 (the primary one); below 0: Windows' choice
    bool vsync = true;          // false: frames are shown as fast as they come, unpaced
    int32_t fps = 60;           // frames a second; 0 (PaceOfDisplay): the monitor's refresh
    KeyBindings keys;           // the settings' buttons of the pads and keys of full screen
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
    void HandleOwnKeys(const Win32::Event& key);
    void TogglePause();
    void TakeScreenshot();
    bool UpdateNotice();
    void KeepPausedPicture();
    void ShowText(const char* sceneText);
    std::optional<ScreenRect> ChosenMonitor() const;
    std::optional<ScreenRect> RecalledPlace() const;
    void RememberPlace();

    Win32Options options_;
    std::deque<TMsg> posted_;  // PostMessage: taken before any event
    std::deque<TMsg> events_;  // the window system's, not taken yet
    std::vector<Win32::Event> pumped_;
    std::vector<uint32_t> pixels_;  // the last frame shown, as the bitmap's words
    int32_t shownWidth_ = 0;
    int32_t shownHeight_ = 0;
    KeptFrame pausedPicture_;  // paused: the last frame shown, for PrintScreen
    PadKeys padKeys_;
    std::vector<PadControls> padsHeld_;  // one reading of the pads
    std::vector<PadKey> padChanges_;     // the keys it pressed or released
    bool focused_ = false;               // the window has the keyboard, and so the pads
    HWND window_ = 0;
    bool exclusive_ = false;
    bool displayHeld_ = true;
    bool dialogOpen_ = false;
    uint64_t lossEpoch_ = 0;
    FramePacer pacer_;
    bool minimized_ = false;
    bool paused_ = false;            // Pause: frames stopped until Pause again
    bool screenshotWanted_ = false;  // PrintScreen: save the next frame shown
    uint64_t framesPresented_ = 0;   // one a flip: the frame's number in a trace
    std::string sceneText_;          // the frame's own lines (a round's end)
    std::string noticeText_;         // a saved screenshot's, for a while
    uint64_t noticeUntil_ = 0;       // microseconds
    ScreenshotWriter screenshots_;   // saves what PrintScreen took, off the frame loop
};

}  // namespace Platform
