#pragma once
// What one gamepad holds, apart from any platform's pad API and from the
// stand-ins' names (a backend's windows.h side reads its pads into this):
// the controls the game gives a meaning to (Platform/GamepadKeys.h).

#include <array>
#include <cstdint>

namespace Platform {

enum PadControl {
    PadDpadLeft,
    PadDpadRight,
    PadDpadUp,
    PadDpadDown,
    PadStickLeft,
    PadStickRight,
    PadStickUp,
    PadStickDown,
    PadButtonA,
    PadButtonB,
    PadButtonX,
    PadButtonStart,
    PadButtonBack,
    PadControlCount
};

// What one pad holds, by PadControl.
using PadControls = std::array<bool, PadControlCount>;

// A stick must leave the middle by about a quarter of its travel to count,
// so a worn stick resting off centre moves nothing.
inline constexpr int32_t StickDeadZone = 8000;

// The left stick's two directions on one axis from its reading (-32768 to
// 32767): across with left negative, or down with up negative.
void SetStickAxis(PadControls& held, bool vertical, int32_t value);

}  // namespace Platform
