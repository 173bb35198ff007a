#pragma once
// A real of the scene's motion held exactly as a whole number of 2^-32ths,
// for values below 2^29 in magnitude. A sum of two such values has at most 62
// significant bits, so Extended adds them without rounding, compares them
// exactly, and adds one half to the sum without rounding too: integer sums
// and comparisons of Fixed give the very values Extended does, and a store
// into Real6 (Real6::FromFixed) the very bits. Values outside that range, or
// with bits below 2^-32, have no Fixed form; their motion stays in Extended.

#include <cstdint>

namespace Subunit7 {

class Fixed {
public:
    static constexpr int FractionBits = 32;
    // Magnitudes below 2^Limit have a Fixed form.
    static constexpr int LimitBits = 29;

    constexpr Fixed() = default;
    // Whether an integer has a Fixed form; construct only those.
    static constexpr bool Holds(int64_t value) { return value > -Limit && value < Limit; }
    constexpr explicit Fixed(int32_t value) : units_(int64_t{value} * One) {}
    static constexpr Fixed FromUnits(int64_t units) {
        Fixed f;
        f.units_ = units;
        return f;
    }
    constexpr int64_t Units() const { return units_; }

    friend constexpr Fixed operator+(Fixed a, Fixed b) { return FromUnits(a.units_ + b.units_); }
    friend constexpr bool operator<(Fixed a, Fixed b) { return a.units_ < b.units_; }
    friend constexpr bool operator>=(Fixed a, Fixed b) { return a.units_ >= b.units_; }
    friend constexpr bool operator==(Fixed a, Fixed b) { return a.units_ == b.units_; }

private:
    static constexpr int64_t One = int64_t{1} << FractionBits;
    static constexpr int64_t Limit = int64_t{1} << LimitBits;
    int64_t units_ = 0;
};

// Real to integer as Conv does it: truncation toward zero of value + 0.5.
constexpr int32_t Conv(Fixed value) {
    const int64_t shifted = value.Units() + (int64_t{1} << (Fixed::FractionBits - 1));
    const int64_t magnitude = (shifted < 0 ? -shifted : shifted) >> Fixed::FractionBits;
    return static_cast<int32_t>(shifted < 0 ? -magnitude : magnitude);
}

}  // namespace Subunit7
