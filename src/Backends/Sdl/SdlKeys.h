#pragma once
// SDL key events in the terms of our keyboard and key messages.

#include <SDL.h>

#include <cstdint>

namespace Platform::Sdl {

struct KeyCodes {
    int sided = 0;    // what the keyboard state tracks: VK_LSHIFT ... for modifiers
    int generic = 0;  // what the key message carries: VK_SHIFT ... for modifiers; 0 if unknown
};

KeyCodes KeyCodesOf(const SDL_Keysym& key);

// The KEYMOD_SHIFT / CTRL / ALT bits of SDL's modifier state.
int32_t ModifierBitsOf(uint16_t sdlModifiers);

}  // namespace Platform::Sdl
