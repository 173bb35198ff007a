#pragma once
// Key messages: how a backend reports a key going down or up. The journal
// applies them to the keyboard as it hands them on; nothing else writes it.

#include <cstdint>
#include <optional>

#include "Platform/Messages.h"

namespace Platform {

// Where a key was held: a gamepad holds its keys in a layer of its own; a
// played input's keys are the game's own codes already, never rebound.
enum class KeySource { Keyboard, Pad, Played };

// A key message taken apart again.
struct KeyTransition {
    int vk = 0;     // what the form sees: VK_SHIFT ... for modifiers
    int sided = 0;  // what the keyboard tracks: VK_LSHIFT ... for modifiers
    bool down = false;
    KeySource source = KeySource::Keyboard;
};

// The message of a key going down or up: WM_SYSKEYDOWN/WM_SYSKEYUP while Alt
// is held (or for Alt itself), as Alt+F4 is a system key, else
// WM_KEYDOWN/WM_KEYUP. modifiers: the KEYMOD_* bits held meanwhile.
TMsg KeyMessage(int vk, int sided, bool down, int32_t modifiers, HWND window, KeySource source = KeySource::Keyboard);

// The key transition a message carries; nothing for other messages.
std::optional<KeyTransition> KeyTransitionOf(const TMsg& msg);

}  // namespace Platform
