#pragma once
// Writing the scene's reals in tests: exact fractions and powers of two, and
// a readable form in failure messages.

#include <cstdint>
#include <iomanip>
#include <ostream>

#include "Subunit7/Extended.h"

namespace TestSupport {

using Subunit7::Extended;

// numerator / denominator, rounded once like any quotient of the scene.
inline Extended Ratio(int32_t numerator, int32_t denominator) { return Extended(numerator) / Extended(denominator); }

// 2^exponent for a normal exponent (-16382 .. 16383).
inline Extended Pow2(int32_t exponent) {
    return Extended::FromBits(static_cast<uint16_t>(16383 + exponent), uint64_t{1} << 63);
}

}  // namespace TestSupport

namespace Subunit7 {

// GoogleTest prints the bits: sign and exponent field, then the significand.
inline void PrintTo(const Extended& value, std::ostream* out) {
    *out << std::hex << std::setfill('0') << std::setw(4) << value.SignExponent() << ':' << std::setw(16)
         << value.Significand() << std::dec;
}

}  // namespace Subunit7
