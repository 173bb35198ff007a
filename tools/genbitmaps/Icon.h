#pragma once
// The program's icon.

#include <cstdint>
#include <vector>

namespace GenBitmaps {

// Rows from the top, 4 bytes a pixel: red, green, blue, alpha.
std::vector<std::uint8_t> DrawIcon(int size);

}  // namespace GenBitmaps
