#include "Subunit7/Real6.h"

#include <bit>
#include <cstddef>

namespace Subunit7 {

namespace {

uint32_t seed = 0;

}  // namespace

uint64_t Real6::Encode(const Extended& value) {
    // Zero, a NaN and everything below 2^-129 (the subnormals among them)
    // store as zero; an infinity as the largest magnitude.
    if (value.IsZero() || value.IsNaN()) return 0;
    const int32_t field = value.SignExponent() & 0x7FFF;
    if (field == 0) return 0;
    int32_t exponent = field - ExtendedBias;  // value = 1.f * 2^exponent
    // The 64-bit significand, top bit set; keep the top 40 bits (the hidden
    // one and 39 fraction bits) and round on the 24 below, halves up.
    const uint64_t significand = value.Significand();
    uint64_t kept = significand >> 24;
    if ((significand & 0xFFFFFF) >= 0x800000) ++kept;
    if (kept >> 40) {  // rounding carried into a new bit
        kept >>= 1;
        ++exponent;
    }
    int biased = exponent + ExponentBias;
    if (biased < 1) return 0;                  // too small: zero
    if (biased > 255 || value.IsInfinite()) {  // too large: the largest magnitude
        biased = 255;
        kept = (uint64_t{1} << 40) - 1;
    }
    const uint64_t sign = value.Negative() ? uint64_t{1} << (8 + FractionBits) : 0;
    return static_cast<uint64_t>(biased) | (kept & FractionMask) << 8 | sign;
}

Real6 Real6::FromFixed(Fixed value, Fixed& stored) {
    stored = value;
    if (value.Units() == 0) return Real6();
    const bool negative = value.Units() < 0;
    const auto raw = static_cast<uint64_t>(value.Units());
    const uint64_t units = negative ? uint64_t{0} - raw : raw;
    const int32_t top = 63 - std::countl_zero(units);
    if (top <= FractionBits) return FromExact(negative, units, -Fixed::FractionBits);
    // The 40 bits from the top one down, rounded on the bit below them,
    // halves up, as Encode rounds the same bits.
    int32_t shift = top - FractionBits;
    uint64_t kept = (units >> shift) + ((units >> (shift - 1)) & 1);
    if (kept >> (FractionBits + 1)) {  // rounding carried into a new bit
        kept >>= 1;
        ++shift;
    }
    const uint64_t magnitude = kept << shift;
    stored = Fixed::FromUnits(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return FromExact(negative, kept, shift - Fixed::FractionBits);
}

Real6 Real6::FromBytes(const std::array<uint8_t, 6>& bytes) {
    Real6 real;
    for (size_t i = 0; i < bytes.size(); ++i) real.bits_ |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return real;
}

std::array<uint8_t, 6> Real6::Bytes() const {
    std::array<uint8_t, 6> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(bits_ >> (8 * i));
    return bytes;
}

int32_t Conv(const Extended& value) {
    constexpr Extended Half = Extended::FromBits(16383 - 1, uint64_t{1} << 63);  // 0.5
    return Truncate(value + Half);
}

uint32_t Random(uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

uint32_t RandSeed() { return seed; }
void SetRandSeed(uint32_t value) { seed = value; }

}  // namespace Subunit7
