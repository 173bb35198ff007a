#pragma once
// What SDL does not tell about the X window system.

#include <SDL.h>

namespace Platform::Sdl {

// Whether a window manager runs that can make the window full screen (one
// that names itself on the root window as EWMH asks). Other window systems
// always have one.
bool HasWindowManager(SDL_Window* window);

}  // namespace Platform::Sdl
