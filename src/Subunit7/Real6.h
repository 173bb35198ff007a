#pragma once
// The six-byte real of every fractional quantity of the scene.
// Byte 0: exponent biased by 129 (0 reads as zero). Bytes 1-5: a 39-bit
// fraction, least significant byte first, the sign in the top bit of byte 5.
// Arithmetic is done in Extended; a store rounds its 64-bit significand to
// 40 bits (39 fraction bits), halves away from zero.

#include <array>
#include <bit>
#include <cstdint>

#include "Subunit7/Extended.h"
#include "Subunit7/Fixed.h"

namespace Subunit7 {

class Real6 {
public:
    Real6() = default;
    explicit Real6(const Extended& value) : bits_(Encode(value)) {}
    // An integer stores exactly: its at most 32 bits fit the 40.
    explicit Real6(int32_t value) {
        const auto raw = static_cast<uint64_t>(int64_t{value});
        if (value != 0) *this = FromExact(value < 0, value < 0 ? uint64_t{0} - raw : raw, 0);
    }
    // No silent narrowing from other integer types.
    template <class T>
    Real6(T) = delete;
    static Real6 FromBytes(const std::array<uint8_t, 6>& bytes);

    Extended Value() const;
    // The value as a Fixed, where it has that form (Fixed.h); false otherwise.
    bool ToFixed(Fixed& value) const;
    // What storing a sum of two Fixed values (below 2^30 in magnitude) gives,
    // the same bits as storing its Extended, and in `stored` the stored value.
    static Real6 FromFixed(Fixed value, Fixed& stored);
    std::array<uint8_t, 6> Bytes() const;
    // An exponent byte of 0 reads as zero, whatever the other bytes hold.
    bool ReadsAsZero() const { return (bits_ & 0xFF) == 0; }
    friend bool operator==(const Real6&, const Real6&) = default;

private:
    static constexpr int ExponentBias = 129;
    static constexpr int FractionBits = 39;
    static constexpr int ExtendedBias = 16383;
    static constexpr uint64_t FractionMask = (uint64_t{1} << FractionBits) - 1;
    // The six bytes held as one word, byte i in bits 8i to 8i + 7: stored
    // and read whole, never a byte at a time.
    static uint64_t Encode(const Extended& value);
    // +-magnitude * 2^unitExponent for a magnitude of 1 to 40 significant
    // bits, which needs no rounding, inside the exponent's range.
    static Real6 FromExact(bool negative, uint64_t magnitude, int32_t unitExponent) {
        const int32_t top = 63 - std::countl_zero(magnitude);
        Real6 real;
        real.bits_ = static_cast<uint64_t>(top + unitExponent + ExponentBias) |
                     ((magnitude << (FractionBits - top)) & FractionMask) << 8 |
                     (negative ? uint64_t{1} << (8 + FractionBits) : 0);
        return real;
    }
    uint64_t bits_ = 0;
};

inline Extended Real6::Value() const {
    const auto exponent = static_cast<uint16_t>(bits_ & 0xFF);
    if (exponent == 0) return 0;
    const uint64_t fraction = (bits_ >> 8) & FractionMask;
    const bool negative = (bits_ >> (8 + FractionBits)) & 1;
    // 1.f * 2^(exponent - 129), exact: the significand moves up to the top.
    const uint64_t significand = ((uint64_t{1} << FractionBits) | fraction) << 24;
    const auto field = static_cast<uint16_t>(exponent - ExponentBias + ExtendedBias);
    return Extended::FromBits(static_cast<uint16_t>(field | (negative ? 0x8000 : 0)), significand);
}

// Real to integer: truncation toward zero of value + 0.5 (2.5 -> 3, -2.7 -> -2).
int32_t Conv(const Extended& value);

inline bool Real6::ToFixed(Fixed& value) const {
    const auto exponent = static_cast<int32_t>(bits_ & 0xFF);
    if (exponent == 0) {
        value = Fixed();
        return true;
    }
    if (exponent >= ExponentBias + Fixed::LimitBits) return false;
    // The 40-bit significand counts units of 2^(exponent - 129 - 39), that is
    // 2^shift units of 2^-32.
    const uint64_t significand = (uint64_t{1} << FractionBits) | ((bits_ >> 8) & FractionMask);
    const int32_t shift = exponent - ExponentBias - FractionBits + Fixed::FractionBits;
    uint64_t units = 0;
    if (shift >= 0) {
        units = significand << shift;
    } else {
        if (-shift > FractionBits || (significand & ((uint64_t{1} << -shift) - 1)) != 0) return false;
        units = significand >> -shift;
    }
    const bool negative = (bits_ >> (8 + FractionBits)) & 1;
    value = Fixed::FromUnits(negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units));
    return true;
}

// The scene's only source of chance: a 32-bit linear congruential seed,
// 0 at start and never reseeded; gives a number from 0 to n - 1.
uint32_t Random(uint32_t n);
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

}  // namespace Subunit7
