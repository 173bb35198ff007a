#pragma once
// The generator's output files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "genbitmaps/Paint.h"

namespace GenBitmaps {

// Uncompressed 24-bit BMP: 14-byte file header, 40-byte info header, then the
// rows from the bottom of the picture up, each blue-green-red and padded to 4 bytes.
std::vector<std::uint8_t> EncodeBmp(const Image& image);

// Writes the whole file or reports why not; a partial file is removed.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace GenBitmaps
