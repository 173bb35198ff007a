#pragma once
// The scene's arithmetic: the x87 extended format done in integers, so that a
// run comes out bit for bit the same on every machine. The layout is the
// hardware's: a sign bit and a 15-bit exponent biased by 16383, and a 64-bit
// significand whose top bit is the explicit integer bit (clear only for zero
// and the subnormals, which have exponent field 0). Every operation rounds
// its exact result once, to nearest, ties to even, as the x87 unit does at
// its default 64-bit precision; overflow gives an infinity, underflow a
// subnormal or zero.
//
// Infinities and NaNs are never reached by the scene; they behave as IEEE 754
// says (inf - inf, 0 * inf, 0 / 0, inf / inf and the root of a negative give
// a NaN, x / 0 gives a signed infinity). There is one NaN: every NaN result
// has the bits of the x87's default NaN, whatever the operands were.

#include <bit>
#include <cstdint>

namespace Subunit7 {

class Extended {
public:
    constexpr Extended() = default;
    // Exact; implicit like the integer conversions of a hardware real.
    constexpr Extended(int32_t value);  // NOLINT(google-explicit-constructor)
    // No silent narrowing from other integer types.
    template <class T>
    Extended(T) = delete;

    static constexpr Extended FromBits(uint16_t signExponent, uint64_t significand) {
        Extended e;
        e.signExponent_ = signExponent;
        e.significand_ = significand;
        return e;
    }
    constexpr uint16_t SignExponent() const { return signExponent_; }
    constexpr uint64_t Significand() const { return significand_; }

    // An unnormal (exponent field neither 0 nor all ones, integer bit clear)
    // counts as a NaN too.
    constexpr bool IsNaN() const {
        const uint16_t field = signExponent_ & 0x7FFF;
        if (field == 0x7FFF) return significand_ != IntegerBit;
        return field != 0 && (significand_ & IntegerBit) == 0;
    }
    constexpr bool IsInfinite() const { return (signExponent_ & 0x7FFF) == 0x7FFF && significand_ == IntegerBit; }
    constexpr bool IsZero() const { return (signExponent_ & 0x7FFF) == 0 && significand_ == 0; }
    constexpr bool Negative() const { return (signExponent_ & 0x8000) != 0; }

    friend Extended operator+(const Extended& a, const Extended& b);
    friend Extended operator-(const Extended& a, const Extended& b);
    friend Extended operator*(const Extended& a, const Extended& b);
    friend Extended operator/(const Extended& a, const Extended& b);
    Extended operator-() const { return FromBits(signExponent_ ^ 0x8000, significand_); }

    // IEEE comparisons: zeros of either sign are equal, a NaN is unordered.
    friend constexpr bool operator==(const Extended& a, const Extended& b) {
        if (a.IsNaN() || b.IsNaN()) return false;
        if (a.IsZero() && b.IsZero()) return true;
        return a.signExponent_ == b.signExponent_ && a.significand_ == b.significand_;
    }
    friend constexpr bool operator!=(const Extended& a, const Extended& b) { return !(a == b); }
    friend constexpr bool operator<(const Extended& a, const Extended& b) {
        return !a.IsNaN() && !b.IsNaN() && OrderedLess(a, b);
    }
    friend constexpr bool operator>(const Extended& a, const Extended& b) { return b < a; }
    friend constexpr bool operator<=(const Extended& a, const Extended& b) {
        return !a.IsNaN() && !b.IsNaN() && !OrderedLess(b, a);
    }
    friend constexpr bool operator>=(const Extended& a, const Extended& b) { return b <= a; }

private:
    static constexpr uint64_t IntegerBit = uint64_t{1} << 63;

    // a < b for operands that are not NaNs. Below zero the order of the
    // magnitudes turns round; a magnitude's order is the order of its bits,
    // exponent field first.
    static constexpr bool OrderedLess(const Extended& a, const Extended& b) {
        const bool aBelowZero = a.Negative() && !a.IsZero();
        const bool bBelowZero = b.Negative() && !b.IsZero();
        if (aBelowZero != bBelowZero) return aBelowZero;
        const Extended& small = aBelowZero ? b : a;
        const Extended& large = aBelowZero ? a : b;
        const uint16_t smallField = small.signExponent_ & 0x7FFF;
        const uint16_t largeField = large.signExponent_ & 0x7FFF;
        return smallField < largeField || (smallField == largeField && small.significand_ < large.significand_);
    }
    uint64_t significand_ = 0;
    uint16_t signExponent_ = 0;
};

constexpr Extended::Extended(int32_t value) {
    if (value == 0) return;
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{value}) : uint64_t(value);
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    signExponent_ = static_cast<uint16_t>((value < 0 ? 0x8000 : 0) | (16383 + 63 - shift));
}

Extended Sqrt(const Extended& value);

// Toward zero. A NaN or a value outside int32_t gives INT32_MIN, the x87's
// integer indefinite.
int32_t Truncate(const Extended& value);

}  // namespace Subunit7
