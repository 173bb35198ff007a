/*
 * Turns X errors that name one watched window into a flag, where Xlib would otherwise end the
 * process. WatchWindowDestruction stores the connection and window and installs OnXError, which
 * sets the flag the queries read. Xlib runs the handler only as it reads the server's answers, so
 * a sync comes before an answer that must be current. Without X11 support the functions are stubs
 * that report the window as present.
 */
#include "Backends/Sdl/SdlWindowWatch.h"

#include <SDL_syswm.h>

#ifdef LUMARIS_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace Platform::Sdl {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(LUMARIS_HAVE_X11)

namespace {

Display* connection = nullptr;
Window watched = 0;
bool destroyed = false;
XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    bool windowMissing = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (windowMissing && watched != 0 && error->resourceid == watched) destroyed = true;
    // What follows a destroyed window about missing windows (its frame, its
    // drawables) is an echo of it.
    if (windowMissing && destroyed) return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void WatchWindowDestruction(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    connection = info.info.x11.display;
    watched = info.info.x11.window;
    destroyed = false;
    XErrorHandler before = XSetErrorHandler(OnXError);
    // On a second call OnXError is already installed; keeping it as its own predecessor would make
    // it call itself without end.
    if (before != OnXError) previousHandler = before;
}

bool WindowDestroyedFromOutside() { return destroyed && watched != 0; }

void SettleWindowErrors() {
    if (connection != nullptr) XSync(connection, False);
}

void PrepareDestroyedWindowForSdl() {
    if (!WindowDestroyedFromOutside()) return;
    SettleWindowErrors();
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = connection;
    unmapped.xunmap.event = watched;
    unmapped.xunmap.window = watched;
    XPutBackEvent(connection, &unmapped);
}

bool WindowStillThere() {
    // With nothing watched, or the loss already known, the answer needs no round trip to the
    // server.
    if (watched == 0 || destroyed) return !destroyed;
    SettleWindowErrors();
    return !destroyed;
}

#else

void WatchWindowDestruction(SDL_Window*) {}
bool WindowDestroyedFromOutside() { return false; }
void SettleWindowErrors() {}

bool WindowStillThere() { return true; }
void PrepareDestroyedWindowForSdl() {}

#endif

}  // namespace Platform::Sdl
