#pragma once
// Whole numbers as the command line and key scripts write them.

#include <cstdint>
#include <optional>
#include <string>

namespace Run {

// Decimal digits only (no sign, no spaces, no empty text) giving a value
// from 0 to max; nothing otherwise, however many digits there are.
std::optional<uint64_t> ParseDecimal(const std::string& text, uint64_t max);

}  // namespace Run
