#include "Subunit7/Extended.h"

#include <bit>
#include <limits>
#include <utility>

namespace Subunit7 {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr uint16_t SignBit = 0x8000;
constexpr uint16_t ExponentMask = 0x7FFF;
constexpr uint64_t IntegerBit = uint64_t{1} << 63;
// A normal number with exponent field E has its last significand bit worth
// 2^(E - LsbBias); the subnormals share the smallest normal's last place.
constexpr int32_t LsbBias = 16383 + 63;
constexpr int32_t MinLsb = 1 - LsbBias;

constexpr Extended DefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000);

Extended Zero(bool negative) { return Extended::FromBits(negative ? SignBit : 0, 0); }
Extended Infinity(bool negative) { return Extended::FromBits((negative ? SignBit : 0) | ExponentMask, IntegerBit); }

// A finite nonzero value as significand * 2^lsb, the significand's top bit set.
struct Unpacked {
    bool negative;
    int32_t lsb;
    uint64_t significand;
};

Unpacked Unpack(const Extended& x) {
    const int32_t exponent = x.SignExponent() & ExponentMask;
    const int shift = std::countl_zero(x.Significand());
    const int32_t lsb = (exponent == 0 ? MinLsb : exponent - LsbBias) - shift;
    return {x.Negative(), lsb, x.Significand() << shift};
}

int TopBit(Wide m) {
    const auto high = static_cast<uint64_t>(m >> 64);
    return high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(static_cast<uint64_t>(m));
}

// Rounds m * 2^lsb, plus less than one unit of m's last bit when sticky, to
// 64 significant bits (fewer below the normal range), ties to even. A sticky
// m must have at least 66 bits, so that the lost part lies below the round bit.
Extended Round(bool negative, int32_t lsb, Wide m, bool sticky) {
    int32_t resultLsb = lsb + TopBit(m) - 63;
    if (resultLsb < MinLsb) resultLsb = MinLsb;
    const int32_t shift = resultLsb - lsb;
    uint64_t kept = 0;
    if (shift <= 0) {
        kept = static_cast<uint64_t>(m << -shift);
    } else {
        bool half = false;
        bool rest = sticky;
        if (shift > 128) {
            rest = true;
        } else {
            const Wide halfBit = Wide{1} << (shift - 1);
            kept = shift == 128 ? 0 : static_cast<uint64_t>(m >> shift);
            half = (m & halfBit) != 0;
            rest = rest || (m & (halfBit - 1)) != 0;
        }
        if (half && (rest || (kept & 1) != 0)) {
            ++kept;
            if (kept == 0) {  // carried out of 64 bits: exactly 2^64
                kept = IntegerBit;
                ++resultLsb;
            }
        }
    }
    const uint16_t sign = negative ? SignBit : 0;
    if ((kept & IntegerBit) == 0) return Extended::FromBits(sign, kept);  // subnormal or zero
    const int32_t exponent = resultLsb + LsbBias;
    if (exponent >= ExponentMask) return Infinity(negative);
    return Extended::FromBits(static_cast<uint16_t>(sign | exponent), kept);
}

bool IsNormal(const Extended& x) {
    const uint16_t field = x.SignExponent() & ExponentMask;
    return field != 0 && field != ExponentMask && (x.Significand() & IntegerBit) != 0;
}

// The sum of two normal numbers, or of zeros and a normal number, where it
// needs no rounding and is normal: the usual case of the scene, whose values
// have few significant bits. False leaves the sum to the general path.
bool ExactSum(const Extended& a, const Extended& b, Extended& sum) {
    if (b.IsZero()) {
        if (a.IsZero())
            sum = Zero(a.Negative() && b.Negative());
        else
            sum = a;
        return a.IsZero() || IsNormal(a);
    }
    if (a.IsZero()) {
        sum = b;
        return IsNormal(b);
    }
    if (!IsNormal(a) || !IsNormal(b)) return false;
    const uint16_t aField = a.SignExponent() & ExponentMask;
    const uint16_t bField = b.SignExponent() & ExponentMask;
    const bool aLarger = aField > bField || (aField == bField && a.Significand() >= b.Significand());
    const Extended& large = aLarger ? a : b;
    const Extended& small = aLarger ? b : a;
    int32_t exponent = aLarger ? aField : bField;
    const int32_t distance = exponent - (aLarger ? bField : aField);
    if (distance > 63) return false;
    // Bits of the smaller operand below the larger one's last place.
    if (distance != 0 && small.Significand() << (64 - distance) != 0) return false;
    const uint64_t aligned = small.Significand() >> distance;
    const uint16_t sign = large.SignExponent() & SignBit;
    if (a.Negative() == b.Negative()) {
        uint64_t significand = large.Significand() + aligned;
        if (significand < aligned) {  // carried out of 64 bits
            if (significand & 1) return false;
            significand = significand >> 1 | IntegerBit;
            if (++exponent == ExponentMask) return false;
        }
        sum = Extended::FromBits(static_cast<uint16_t>(sign | exponent), significand);
        return true;
    }
    const uint64_t difference = large.Significand() - aligned;
    if (difference == 0) {
        sum = Zero(false);
        return true;
    }
    const int shift = std::countl_zero(difference);
    if (exponent <= shift) return false;  // subnormal
    sum = Extended::FromBits(static_cast<uint16_t>(sign | (exponent - shift)), difference << shift);
    return true;
}

Extended Add(const Extended& a, const Extended& b) {
    Extended sum;
    if (ExactSum(a, b, sum)) return sum;
    if (a.IsNaN() || b.IsNaN()) return DefaultNaN;
    if (a.IsInfinite() || b.IsInfinite()) {
        if (a.IsInfinite() && b.IsInfinite() && a.Negative() != b.Negative()) return DefaultNaN;
        return a.IsInfinite() ? a : b;
    }
    if (a.IsZero() && b.IsZero()) return Zero(a.Negative() && b.Negative());
    if (a.IsZero()) return b;
    if (b.IsZero()) return a;
    Unpacked x = Unpack(a);
    Unpacked y = Unpack(b);
    if (x.lsb < y.lsb || (x.lsb == y.lsb && x.significand < y.significand)) std::swap(x, y);
    // The larger operand's top bit at 125 leaves room for a carry and keeps
    // whatever the alignment drops far below the round bit.
    const Wide large = Wide{x.significand} << 62;
    Wide small = Wide{y.significand} << 62;
    const int32_t distance = x.lsb - y.lsb;
    bool sticky = false;
    if (distance >= 126) {
        sticky = true;
        small = 0;
    } else if (distance > 0) {
        sticky = (small & ((Wide{1} << distance) - 1)) != 0;
        small >>= distance;
    }
    if (x.negative == y.negative) return Round(x.negative, x.lsb - 62, large + small, sticky);
    // The true difference lies below large - small when bits were dropped.
    const Wide difference = large - small - (sticky ? 1 : 0);
    if (difference == 0) return Zero(false);
    return Round(x.negative, x.lsb - 62, difference, sticky);
}

// The next two bits of a radicand held as two halves, shifted out at the top.
uint64_t NextPair(uint64_t& high, uint64_t& low) {
    const uint64_t pair = high >> 62;
    high = (high << 2) | (low >> 62);
    low <<= 2;
    return pair;
}

// One more root bit: remainder is what the radicand read so far exceeds root^2 by.
template <class T>
void RootDigit(T& root, T& remainder, uint64_t pair) {
    remainder = (remainder << 2) | pair;
    root <<= 1;
    const T trial = (root << 1) | 1;
    if (remainder >= trial) {
        remainder -= trial;
        root |= 1;
    }
}

}  // namespace

Extended operator+(const Extended& a, const Extended& b) { return Add(a, b); }
Extended operator-(const Extended& a, const Extended& b) { return Add(a, -b); }

Extended operator*(const Extended& a, const Extended& b) {
    if (a.IsNaN() || b.IsNaN()) return DefaultNaN;
    const bool negative = a.Negative() != b.Negative();
    if (a.IsInfinite() || b.IsInfinite()) return a.IsZero() || b.IsZero() ? DefaultNaN : Infinity(negative);
    if (a.IsZero() || b.IsZero()) return Zero(negative);
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    return Round(negative, x.lsb + y.lsb, Wide{x.significand} * y.significand, false);
}

Extended operator/(const Extended& a, const Extended& b) {
    if (a.IsNaN() || b.IsNaN()) return DefaultNaN;
    const bool negative = a.Negative() != b.Negative();
    if (a.IsInfinite()) return b.IsInfinite() ? DefaultNaN : Infinity(negative);
    if (b.IsInfinite()) return Zero(negative);
    if (b.IsZero()) return a.IsZero() ? DefaultNaN : Infinity(negative);
    if (a.IsZero()) return Zero(negative);
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    // 64 or 65 quotient bits, then two more from the remainder: at least 66.
    const Wide numerator = Wide{x.significand} << 64;
    const Wide quotient = numerator / y.significand;
    const Wide remainder = (numerator % y.significand) << 2;
    const Wide extended = (quotient << 2) | (remainder / y.significand);
    const bool sticky = remainder % y.significand != 0;
    return Round(negative, x.lsb - y.lsb - 66, extended, sticky);
}

Extended Sqrt(const Extended& value) {
    if (value.IsNaN()) return DefaultNaN;
    if (value.IsZero()) return value;
    if (value.Negative()) return DefaultNaN;
    if (value.IsInfinite()) return value;
    const Unpacked x = Unpack(value);
    // value = radicand * 2^(2 * half); the radicand has 127 or 128 bits.
    const int shift = (x.lsb % 2 == 0) ? 64 : 63;
    const Wide radicand = Wide{x.significand} << shift;
    const int32_t half = (x.lsb - shift) / 2;
    // Digit by digit, two radicand bits per root bit, and two more root bits
    // past the radicand's end so that the root has at least 66 bits. The
    // remainder stays below 2^63 for the first 60 digits.
    uint64_t high = static_cast<uint64_t>(radicand >> 64);
    uint64_t low = static_cast<uint64_t>(radicand);
    uint64_t narrowRoot = 0;
    uint64_t narrowRemainder = 0;
    int digit = 0;
    for (; digit < 60; ++digit) RootDigit(narrowRoot, narrowRemainder, NextPair(high, low));
    Wide root = narrowRoot;
    Wide remainder = narrowRemainder;
    for (; digit < 66; ++digit) RootDigit(root, remainder, NextPair(high, low));
    return Round(false, half - 2, root, remainder != 0);
}

int32_t Truncate(const Extended& value) {
    constexpr int32_t Indefinite = std::numeric_limits<int32_t>::min();
    if (value.IsNaN() || value.IsInfinite()) return Indefinite;
    if (value.IsZero()) return 0;
    const Unpacked x = Unpack(value);
    if (x.lsb >= 0) return Indefinite;
    if (x.lsb <= -64) return 0;
    const uint64_t magnitude = x.significand >> -x.lsb;
    if (x.negative)
        return magnitude > uint64_t{1} << 31 ? Indefinite : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    return magnitude > uint64_t{std::numeric_limits<int32_t>::max()} ? Indefinite : static_cast<int32_t>(magnitude);
}

}  // namespace Subunit7
