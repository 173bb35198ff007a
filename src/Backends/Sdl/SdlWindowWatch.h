#pragma once
// Under X11 a window can be destroyed by another client (a window manager's
// kill, xdotool windowclose). Xlib's default answer to the errors that then
// follow is to end the process at once, losing the program's files; instead
// the errors about our own window are noted, so the backend can end the run
// as a close request does.

#include <SDL.h>

namespace Platform::Sdl {

// Watches `window` from now on, past its own destruction (errors about it
// may still arrive while the connection closes); does nothing when it is
// not an X11 window.
void WatchWindowDestruction(SDL_Window* window);
// True once an error said the watched window no longer exists.
bool WindowDestroyedFromOutside();
// Asks the X server, so that a destruction that already happened is known
// before OpenGL draws to the window: it does not survive drawing to a
// window that is gone. True when no destruction is known.
bool WindowStillThere();
// Before SDL destroys a window that another program destroyed already: SDL
// cannot learn that it is gone and would wait for ever for its unmapping,
// so that is handed to it.
void PrepareDestroyedWindowForSdl();
// Waits for the answers to everything sent so far, so that errors about the
// window arrive while they are still watched for (SDL gives Xlib's default
// handler back before it closes the connection).
void SettleWindowErrors();

}  // namespace Platform::Sdl
