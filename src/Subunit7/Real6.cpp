#include "Subunit7/Real6.h"

namespace Subunit7 {

namespace {

constexpr int ExponentBias = 129;
constexpr int FractionBits = 39;
constexpr int ExtendedBias = 16383;
constexpr uint64_t FractionMask = (uint64_t{1} << FractionBits) - 1;

uint32_t seed = 0;

}  // namespace

std::array<uint8_t, 6> Real6::Encode(const Extended& value) {
    std::array<uint8_t, 6> bytes{};
    // Zero, a NaN and everything below 2^-129 (the subnormals among them)
    // store as zero; an infinity as the largest magnitude.
    if (value.IsZero() || value.IsNaN()) return bytes;
    const int32_t field = value.SignExponent() & 0x7FFF;
    if (field == 0) return bytes;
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
    if (biased < 1) return bytes;              // too small: zero
    if (biased > 255 || value.IsInfinite()) {  // too large: the largest magnitude
        biased = 255;
        kept = (uint64_t{1} << 40) - 1;
    }
    const uint64_t fraction = kept & FractionMask;
    bytes[0] = static_cast<uint8_t>(biased);
    for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
    if (value.Negative()) bytes[5] |= 0x80;
    return bytes;
}

Real6 Real6::FromBytes(const std::array<uint8_t, 6>& bytes) {
    Real6 real;
    real.bytes_ = bytes;
    return real;
}

Extended Real6::Value() const {
    if (bytes_[0] == 0) return 0;
    uint64_t fraction = 0;
    for (int i = 0; i < 5; ++i) fraction |= static_cast<uint64_t>(bytes_[1 + i]) << (8 * i);
    const bool negative = (fraction >> FractionBits) & 1;
    fraction &= FractionMask;
    // 1.f * 2^(bytes_[0] - 129), exact: the significand moves up to the top.
    const uint64_t significand = ((uint64_t{1} << FractionBits) | fraction) << 24;
    const auto field = static_cast<uint16_t>(bytes_[0] - ExponentBias + ExtendedBias);
    return Extended::FromBits(static_cast<uint16_t>(field | (negative ? 0x8000 : 0)), significand);
}

int32_t Conv(const Extended& value) {
    constexpr Extended Half = Extended::FromBits(ExtendedBias - 1, uint64_t{1} << 63);  // 0.5
    return Truncate(value + Half);
}

uint32_t Random(uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

uint32_t RandSeed() { return seed; }
void SetRandSeed(uint32_t value) { seed = value; }

}  // namespace Subunit7
