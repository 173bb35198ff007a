#pragma once
// A minimal PNG writer for captured frames: 8-bit RGB, stored (uncompressed)
// deflate blocks, so it needs no compression library.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// rgb: rows from the top, 3 bytes a pixel (red, green, blue), packed.
// When the file cannot be written completely, no file is left and reason,
// when given, says why.
bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
              std::string* reason = nullptr);

}  // namespace Platform
