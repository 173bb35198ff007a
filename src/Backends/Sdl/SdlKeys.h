#pragma once
// SDL key events in the terms of our keyboard and key messages.

#include <SDL.h>

#include <cstdint>

#include "Platform/VirtualKeys.h"

namespace Platform::Sdl {

KeyCodes KeyCodesOf(const SDL_Keysym& key);

// The KEYMOD_SHIFT / CTRL / ALT bits of SDL's modifier state.
int32_t ModifierBitsOf(uint16_t sdlModifiers);

}  // namespace Platform::Sdl
