#include "Subunit7/Real6.h"

#include <cmath>

namespace Subunit7 {

namespace {

constexpr int ExponentBias = 129;
constexpr int FractionBits = 39;
constexpr uint64_t FractionMask = (uint64_t{1} << FractionBits) - 1;

uint32_t seed = 0;

}  // namespace

std::array<uint8_t, 6> Real6::Encode(long double value) {
    std::array<uint8_t, 6> bytes{};
    if (value == 0 || std::isnan(value)) return bytes;
    bool negative = std::signbit(value);
    if (std::isinf(value)) value = negative ? -std::numeric_limits<long double>::max() : std::numeric_limits<long double>::max();
    int exponent = 0;
    // frexpl gives m in [0.5, 1): value = m * 2^exponent, exactly.
    long double m = std::frexp(std::fabs(value), &exponent);
    // The 64-bit significand, top bit set; keep the top 40 bits (the hidden
    // one and 39 fraction bits) and round on the 24 below, halves up.
    uint64_t significand = static_cast<uint64_t>(std::ldexp(m, 64));
    uint64_t kept = significand >> 24;
    if ((significand & 0xFFFFFF) >= 0x800000) ++kept;
    if (kept >> 40) {  // rounding carried into a new bit
        kept >>= 1;
        ++exponent;
    }
    int biased = exponent - 1 + ExponentBias;  // value = 1.f * 2^(exponent - 1)
    if (biased < 1) return bytes;               // too small: zero
    if (biased > 255) {                         // too large: the largest magnitude
        biased = 255;
        kept = (uint64_t{1} << 40) - 1;
    }
    uint64_t fraction = kept & FractionMask;
    bytes[0] = static_cast<uint8_t>(biased);
    for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
    if (negative) bytes[5] |= 0x80;
    return bytes;
}

Real6 Real6::FromBytes(const std::array<uint8_t, 6>& bytes) {
    Real6 real;
    real.bytes_ = bytes;
    return real;
}

long double Real6::Value() const {
    if (bytes_[0] == 0) return 0;
    uint64_t fraction = 0;
    for (int i = 0; i < 5; ++i) fraction |= static_cast<uint64_t>(bytes_[1 + i]) << (8 * i);
    bool negative = (fraction >> FractionBits) & 1;
    fraction &= FractionMask;
    uint64_t significand = (uint64_t{1} << FractionBits) | fraction;
    long double magnitude = std::ldexp(static_cast<long double>(significand), bytes_[0] - ExponentBias - FractionBits);
    return negative ? -magnitude : magnitude;
}

int32_t Conv(long double value) { return static_cast<int32_t>(std::trunc(value + 0.5L)); }

uint32_t Random(uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

uint32_t RandSeed() { return seed; }
void SetRandSeed(uint32_t value) { seed = value; }

}  // namespace Subunit7
