#pragma once
// Queued window messages: each event a backend takes from its window
// system becomes one of these.

#include <cstdint>

#include "Platform/Types.h"

namespace Platform {

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_SIZE = 0x0005;
// The window lost the keyboard (to another window or to a dialog): key
// releases no longer reach it, so no key it saw go down stays held.
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;

// wParam of WM_SIZE
inline constexpr uint32_t SIZE_RESTORED = 0;
inline constexpr uint32_t SIZE_MINIMIZED = 1;

// lParam bits of key messages: the modifiers held when the key went down
// (Platform/KeyMessage.h builds and reads the rest).
inline constexpr int32_t KEYMOD_SHIFT = 0x1;
inline constexpr int32_t KEYMOD_CTRL = 0x2;
inline constexpr int32_t KEYMOD_ALT = 0x4;

struct TMsg {
    uint32_t message = WM_NULL;
    uint32_t wParam = 0;
    int32_t lParam = 0;
    HWND window = 0;
};

// The handle a backend with one window gives it.
inline constexpr HWND OneWindow = 1;

inline TMsg MessageOf(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0, HWND window = OneWindow) {
    return TMsg{message, wParam, lParam, window};
}

}  // namespace Platform
