#pragma once
// The page's keyboard events (KeyboardEvent.code, the key's place on the
// keyboard) in the terms of our keyboard and key messages.

#include <cstdint>
#include <string_view>

namespace Platform::Web {

struct KeyCodes {
    int sided = 0;    // what the keyboard state tracks: VK_LSHIFT ... for modifiers
    int generic = 0;  // what the key message carries: VK_SHIFT ... for modifiers; 0 if unknown
};

KeyCodes KeyCodesOf(std::string_view code);

// The keys the game plays with: while it has the keyboard the browser's own
// action for them (scrolling, the menu bar, developer tools) is suppressed.
bool IsGameKey(int generic);

// The KEYMOD_SHIFT / CTRL / ALT bits of an event's modifier flags.
int32_t ModifierBitsOf(bool shift, bool ctrl, bool alt);

}  // namespace Platform::Web
