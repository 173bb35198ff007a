#pragma once
// Whether a GPU may draw the picture, known before the window exists. An
// OpenGL window costs tens of milliseconds and tens of MiB of driver start-up
// even when the GL found runs on the processor and is then given up; where
// no GPU can be there, the window is made without OpenGL and the picture
// goes straight into its framebuffer.

namespace Platform::Sdl {

// False when no GPU can be used: no DRI render node (Linux), or Mesa told
// to draw in software. True wherever it cannot be ruled out, and whenever a
// renderer is asked for by name (SDL_RENDER_DRIVER), which is then tried.
bool GpuMayDraw();
// Whether the window should be made for OpenGL: where a GPU may draw, and
// where SDL has no framebuffer for the display's pixels (deep colour), so
// the renderer on the processor, an OpenGL one, must present.
bool WindowWantsOpenGl();

}  // namespace Platform::Sdl
