#include "Platform/KeyMessage.h"

#include "Platform/Input.h"

namespace Platform {

namespace {

// lParam of a key message: the modifiers in the low bits, as the form reads
// them, then the sided code and the pad's flag.
constexpr int32_t ModifierMask = KEYMOD_SHIFT | KEYMOD_CTRL | KEYMOD_ALT;
constexpr int SidedShift = 8;
constexpr int32_t SidedMask = 0xFF;
constexpr int32_t FromPad = 0x10000;
constexpr int32_t FromPlayed = 0x20000;

int32_t SourceBits(KeySource source) {
    switch (source) {
        case KeySource::Pad: return FromPad;
        case KeySource::Played: return FromPlayed;
        default: return 0;
    }
}

}  // namespace

TMsg KeyMessage(int vk, int sided, bool down, int32_t modifiers, HWND window, KeySource source) {
    const bool system = (modifiers & KEYMOD_ALT) != 0 || vk == VK_MENU;
    TMsg msg;
    msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = static_cast<uint32_t>(vk);
    msg.lParam = (modifiers & ModifierMask) | ((sided & SidedMask) << SidedShift) | SourceBits(source);
    msg.window = window;
    return msg;
}

std::optional<KeyTransition> KeyTransitionOf(const TMsg& msg) {
    KeyTransition key;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: key.down = true; break;
        case WM_KEYUP:
        case WM_SYSKEYUP: key.down = false; break;
        default: return std::nullopt;
    }
    key.vk = static_cast<int>(msg.wParam);
    key.sided = (msg.lParam >> SidedShift) & SidedMask;
    // A message made elsewhere with the modifiers alone names the key once.
    if (key.sided == 0) key.sided = key.vk;
    key.source = (msg.lParam & FromPad) != 0      ? KeySource::Pad
                 : (msg.lParam & FromPlayed) != 0 ? KeySource::Played
                                                  : KeySource::Keyboard;
    return key;
}

}  // namespace Platform
