#pragma once
// The Windows API side of the Win32 backend, behind plain types: windows.h
// defines CreateWindow, PeekMessage, WM_* and VK_* as macros, so it cannot
// share a translation unit with the stand-ins' headers. Only
// Win32Window.cpp includes it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/PadControls.h"
#include "Platform/WindowMemory.h"

namespace Platform::Win32 {

enum class EventKind { Key, Close, Paint, FocusLost, FocusGained, Minimized, Restored };

struct Event {
    EventKind kind = EventKind::Paint;
    int vk = 0;     // Windows' own virtual-key codes, which are ours too
    int sided = 0;  // VK_LSHIFT ... for modifiers
    bool down = false;
    int32_t modifiers = 0;  // KEYMOD_* bits
};

struct WindowOptions {
    bool fullScreen = true;     // a borderless window covering the monitor
    int32_t scale = 1;          // of the picture in a window
    bool smooth = false;        // scaling: nearest pixel or smoothed
    bool integerScale = false;  // the picture in whole multiples of its size only
    // The monitor to open on (one of MonitorBounds()), else the one Windows picks.
    std::optional<ScreenRect> monitor;
    // The window's inner area the first time it is an ordinary window (the
    // last run's), else the scale's size at the place Windows picks.
    std::optional<ScreenRect> place;
    std::vector<int> fullScreenKeys;  // the keys that switch (the sided codes the settings bind)
};

// One main window; false when none can be made.
bool CreateMainWindow(const std::string& caption, int32_t width, int32_t height, const WindowOptions& options);
void ShowMainWindow();
void DestroyMainWindow();
void SetWindowLook(uint32_t colorBgr, bool cursorHidden);
// The picture's size, for the window's size and the letterbox.
void SetPictureSize(int32_t width, int32_t height);
// Between full screen and a window at the integer scale (F11).
void ToggleFullScreen();

// The monitors' bounds in desktop coordinates, the primary one first.
std::vector<ScreenRect> MonitorBounds();
// The window's inner area while it is an ordinary window on the desktop:
// not full screen, maximised or minimised.
std::optional<ScreenRect> OrdinaryWindowPlace();
// The refresh of the window's monitor in Hz, or 0 when Windows does not say.
int RefreshRate();

// Takes what the window system has for us into events; never blocks.
void PumpEvents(std::vector<Event>& events);
// Waits until the window system has something or the time is up.
void WaitForEvents(int32_t timeoutMs);

// Shows rows of 0x00RRGGBB pixels from the top, letterboxed.
void PresentPixels(const uint32_t* pixels, int32_t width, int32_t height);
// Lines of UTF-8 text ("\n" between them; "" for none) shown in a dark box
// over the picture, drawn at the picture's own size so they scale with it;
// the frames themselves never hold them. Shown from the next present or
// repaint on.
void SetOverlayText(const std::string& text);
// Draws the window again now: the last picture, with the text over it.
void Redraw();

// The KEYMOD_* bits of the modifiers held on the keyboard now.
int32_t HeldKeyboardModifiers();

// Gamepads through XInput, from the first of these DLLs this Windows has
// (xinput1_4 from Windows 8 on, xinput9_1_0 before); false without any: then
// there are simply no pads.
inline const std::vector<std::string> XInputDlls = {"xinput1_4.dll", "xinput9_1_0.dll"};
bool StartPads(const std::vector<std::string>& dlls = XInputDlls);
// The controls of the pads connected now. A slot found empty is asked again
// about once a second only, as XInput is slow to answer for a missing pad.
void ReadPads(std::vector<PadControls>& pads);
// The controls of an XInput pad's buttons (XINPUT_GAMEPAD_* bits) and left
// stick (up positive, as XInput has it).
PadControls ControlsOfXInput(uint16_t buttons, int16_t stickX, int16_t stickY);

uint64_t NowMicroseconds();
void SleepUntilMicroseconds(uint64_t when);
void PlayBeep();
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace Platform::Win32
