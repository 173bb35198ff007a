/*
 * Judges from the environment whether a GPU can draw. GpuMayDraw takes the first answer that
 * applies: a renderer hint, the software switch, then on Linux the render nodes.
 */
#include "Backends/Sdl/SdlGpu.h"

#include <SDL.h>

#ifdef __linux__
#include <dirent.h>

#include <cstring>
#endif

namespace Platform::Sdl {

namespace {

// Unset, empty and "0" mean not forced; any other text, even "false", means forced.
bool SoftwareGlForced() {
    const char* value = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    return value != nullptr && *value != '\0' && SDL_strcmp(value, "0") != 0;
}

#ifdef __linux__
// A GPU's drivers open its render node (/dev/dri/renderD128 ...).
bool HasRenderNode() {
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
    closedir(dri);
    return found;
}
#endif

// SDL's framebuffer takes the displays whose channels are 8 bits in 32.
bool DisplayHasFramebuffer() {
    SDL_DisplayMode mode{};
    // Only the first display is asked; if its mode cannot be read, WindowWantsOpenGl answers true.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    return SDL_PIXELTYPE(mode.format) == SDL_PIXELTYPE_PACKED32 &&
           SDL_PIXELLAYOUT(mode.format) == SDL_PACKEDLAYOUT_8888;
}

}  // namespace

bool WindowWantsOpenGl() { return GpuMayDraw() || !DisplayHasFramebuffer(); }

bool GpuMayDraw() {
    // Comes first so that a named renderer outranks the software switch.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return true;
    if (SoftwareGlForced()) return false;
#ifdef __linux__
    return HasRenderNode();
#else
    return true;
#endif
}

}  // namespace Platform::Sdl
