#pragma once
// Surfaces of our DirectDraw made the way the game makes them.

#include <gtest/gtest.h>

#include <cstdint>

#include "DDraw/DDraw.h"

namespace TestSupport {

// An offscreen plain surface of the given size; null (and a failed
// expectation) when it cannot be made.
inline DDraw::IDirectDrawSurface* Offscreen(DDraw::IDirectDraw* dd, uint32_t width, uint32_t height) {
    DDraw::DDSURFACEDESC desc;
    desc.dwSize = DDraw::DDSURFACEDESC_SIZE;
    desc.dwFlags = DDraw::DDSD_CAPS | DDraw::DDSD_WIDTH | DDraw::DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDraw::DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = width;
    desc.dwHeight = height;
    DDraw::IDirectDrawSurface* surface = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDraw::DD_OK);
    return surface;
}

}  // namespace TestSupport
