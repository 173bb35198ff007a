#pragma once
// The page's keyboard events (KeyboardEvent.code, the key's place on the
// keyboard) in the terms of our keyboard and key messages.

#include <cstdint>
#include <string_view>

#include "Platform/VirtualKeys.h"

namespace Platform::Web {

KeyCodes KeyCodesOf(std::string_view code);

// The keys the game plays with: while it has the keyboard the browser's own
// action for them (scrolling, the menu bar, developer tools) is suppressed.
bool IsGameKey(int generic);

// The KEYMOD_SHIFT / CTRL / ALT bits of an event's modifier flags.
int32_t ModifierBitsOf(bool shift, bool ctrl, bool alt);

}  // namespace Platform::Web
