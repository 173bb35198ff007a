#pragma once
// The six-byte real of every fractional quantity of the scene.
// Byte 0: exponent biased by 129 (0 reads as zero). Bytes 1-5: a 39-bit
// fraction, least significant byte first, the sign in the top bit of byte 5.
// Arithmetic is done in Extended; a store rounds its 64-bit significand to
// 40 bits (39 fraction bits), halves away from zero.

#include <array>
#include <cstdint>

#include "Subunit7/Extended.h"

namespace Subunit7 {

class Real6 {
public:
    Real6() = default;
    explicit Real6(const Extended& value) : bytes_(Encode(value)) {}
    static Real6 FromBytes(const std::array<uint8_t, 6>& bytes);

    Extended Value() const;
    const std::array<uint8_t, 6>& Bytes() const { return bytes_; }
    friend bool operator==(const Real6&, const Real6&) = default;

private:
    static std::array<uint8_t, 6> Encode(const Extended& value);
    std::array<uint8_t, 6> bytes_{};
};

// Real to integer: truncation toward zero of value + 0.5 (2.5 -> 3, -2.7 -> -2).
int32_t Conv(const Extended& value);

// The scene's only source of chance: a 32-bit linear congruential seed,
// 0 at start and never reseeded; gives a number from 0 to n - 1.
uint32_t Random(uint32_t n);
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

}  // namespace Subunit7
