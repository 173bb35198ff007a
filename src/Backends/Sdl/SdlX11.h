#pragma once
// What SDL does not tell about the X window system.

#include <SDL.h>

namespace Platform::Sdl {

// Whether a window manager runs that can make the window full screen (one
// that names itself on the root window as EWMH asks). Other window systems
// always have one.
bool HasWindowManager(SDL_Window* window);

// The bits a pixel of an X window (8 on a PseudoColor display); 0 when
// not on X or not known.
int WindowDepth(SDL_Window* window);

}  // namespace Platform::Sdl
