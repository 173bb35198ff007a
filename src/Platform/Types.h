#pragma once
// Plain types shared by the platform stand-ins and the game.

#include <cstdint>

namespace Platform {

using HRESULT = int32_t;
using HWND = uint32_t;  // a window of the current backend; 0 is none

// Right and Bottom are exclusive.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};
using RECT = TRect;

}  // namespace Platform
