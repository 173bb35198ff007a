/*
 * Asks Xlib, through the display and window SDL hands out, what SDL keeps to itself, with a fixed
 * answer for a null window, another window system or a build without Xlib: true for the window
 * manager, 0 for the depth.
 */
#include "Backends/Sdl/SdlX11.h"

#include <SDL_syswm.h>

#ifdef LUMARIS_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Platform::Sdl {

#ifdef LUMARIS_HAVE_X11
namespace {

bool RootNamesWindowManager(Display* display) {
    // The last True looks the name up without creating it: if no client ever interned it, no
    // property can carry it.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &remaining, &data);
    // A missing property also returns Success, with type None and a count of 0, so the status
    // alone proves nothing.
    bool named = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return named;
}

}  // namespace
#endif

bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#ifdef LUMARIS_HAVE_X11
    return RootNamesWindowManager(info.info.x11.display);
#else
    return true;
#endif
}

int WindowDepth(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
#ifdef LUMARIS_HAVE_X11
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return 0;
    return attributes.depth;
#else
    return 0;
#endif
}

}  // namespace Platform::Sdl
