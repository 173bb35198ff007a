#pragma once
// Bitmaps from a resource of the executable or from a file, into surfaces.

#include <cstdint>
#include <string>

#include "DDraw/DDraw.h"
#include "Platform/Gdi.h"

namespace DDUtils {

// Stretches the rectangle (X, Y, Width, Height) of the bitmap over the whole
// surface; Width or Height 0 mean the bitmap's own.
void DDCopyBitmap(DDraw::IDirectDrawSurface* surface, Platform::HBITMAP bitmap, int32_t x, int32_t y, int32_t width,
                  int32_t height);

// A new offscreen surface of the bitmap's size, holding the bitmap.
DDraw::IDirectDrawSurface* LoadBitmapSurface(DDraw::IDirectDraw* dd, const std::string& name, int32_t width,
                                             int32_t height);

// Loads the bitmap again and stretches it over an existing surface.
void ReloadBitmapSurface(DDraw::IDirectDrawSurface* surface, const std::string& name);

}  // namespace DDUtils
