#pragma once
// PNG files of captured frames and screenshots: 8-bit RGB, compressed with
// libpng at zlib's default level.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// rgb: rows from the top, 3 bytes a pixel (red, green, blue), packed.
// On failure gives nothing and reason, when given, says why in one line.
std::optional<std::vector<uint8_t>> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                              std::string* reason = nullptr);
// The same with an alpha channel: 4 bytes a pixel (red, green, blue, alpha).
std::optional<std::vector<uint8_t>> EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                                                  std::string* reason = nullptr);

// Writes all of bytes to fd and closes it: 0, or the errno of the first
// write or of the close that failed (a write of nothing counts as ENOSPC).
int WriteAll(int fd, const std::vector<uint8_t>& bytes);

// Encodes the picture and replaces the file with it whole, through a
// temporary file next to it and a rename. When the picture is malformed or
// cannot be written completely, what was under the name stays as it was
// and reason says why.
bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
              std::string* reason = nullptr);

}  // namespace Platform
