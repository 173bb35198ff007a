#pragma once
// PNG files without compression (stored deflate blocks), for builds that
// have no libpng (the web build): the same pixels, larger files.

#include <cstdint>
#include <vector>

namespace Platform {

// pixels: rows from the top, channels (3: RGB, 4: RGBA) bytes a pixel, packed;
// the caller has checked that the size matches.
std::vector<uint8_t> EncodeStoredPng(int32_t width, int32_t height, const std::vector<uint8_t>& pixels, int channels);

}  // namespace Platform
