#pragma once
// Extended against the machine's own x87 long double, for the differential
// test and the fuzzer. Where the hardware has no x87 extended format,
// HaveX87 is false and nothing here is compiled.

#include <cfloat>
#include <cstdint>
#include <string>

#include "Subunit7/Extended.h"
#include "Subunit7/Real6.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// The 64-bit mantissa is tested as well as the processor, since some x86 compilers make long
// double a plain double.
#define LUMARIS_HAVE_X87 1
#include <cmath>
#include <cstring>
#include <sstream>
#endif

namespace TestSupport {

#ifdef LUMARIS_HAVE_X87
inline constexpr bool HaveX87 = true;

// The x87 format keeps its 64-bit significand, leading one included, in the low 8 bytes and sign
// and exponent in the next 2. Starting from 0 gives the padding behind them a value.
inline long double ToHardware(const Subunit7::Extended& x) {
    long double value = 0;
    const uint64_t significand = x.Significand();
    const uint16_t signExponent = x.SignExponent();
    std::memcpy(&value, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent, 2);
    return value;
}

inline Subunit7::Extended FromHardware(long double value) {
    uint64_t significand = 0;
    uint16_t signExponent = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return Subunit7::Extended::FromBits(signExponent, significand);
}

// The store into Real6 written with the hardware's own frexp and ldexp.
inline std::array<uint8_t, 6> HardwareReal6Bytes(long double value) {
    std::array<uint8_t, 6> bytes{};
    // Zero of either sign and NaN all become six zero bytes.
    if (value == 0 || std::isnan(value)) return bytes;
    const bool negative = std::signbit(value);
    // frexp leaves the exponent of an infinity unspecified; the largest finite value ends in the
    // same saturation below.
    if (std::isinf(value)) value = negative ? -LDBL_MAX : LDBL_MAX;
    int exponent = 0;
    const long double m = std::frexp(std::fabs(value), &exponent);
    // m lies in [0.5, 1), so scaling by 2^64 sets the top bit and loses nothing.
    const auto significand = static_cast<uint64_t>(std::ldexp(m, 64));
    uint64_t kept = significand >> 24;
    // 40 bits are kept; of the 24 dropped, exactly half rounds away from zero.
    if ((significand & 0xFFFFFF) >= 0x800000) ++kept;
    // Rounding up all ones carries into bit 40: halve and raise the exponent instead.
    if (kept >> 40) {
        kept >>= 1;
        ++exponent;
    }
    // frexp gives 1.0 as 0.5 * 2^1, so its exponent byte is 1 - 1 + 129 = 129.
    int biased = exponent - 1 + 129;
    // Too small a value becomes zero and loses its sign.
    if (biased < 1) return bytes;
    if (biased > 255) {
        biased = 255;
        kept = (uint64_t{1} << 40) - 1;
    }
    // The leading one is implied, which frees bit 39 for the sign: -1.0 is 81 00 00 00 00 80 in
    // hex.
    const uint64_t fraction = kept & ((uint64_t{1} << 39) - 1);
    bytes[0] = static_cast<uint8_t>(biased);
    for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
    if (negative) bytes[5] |= 0x80;
    return bytes;
}

inline long double HardwareReal6Value(const std::array<uint8_t, 6>& bytes) {
    // An exponent byte of 0 means zero, whatever the other bytes hold.
    if (bytes[0] == 0) return 0;
    uint64_t fraction = 0;
    for (int i = 0; i < 5; ++i) fraction |= static_cast<uint64_t>(bytes[1 + i]) << (8 * i);
    const bool negative = (fraction >> 39) & 1;
    const uint64_t significand = (uint64_t{1} << 39) | (fraction & ((uint64_t{1} << 39) - 1));
    // The significand counts units of 2^-39, hence the further 39: byte 129 with no fraction gives
    // 2^39 * 2^-39 = 1.
    const long double magnitude = std::ldexp(static_cast<long double>(significand), bytes[0] - 129 - 39);
    return negative ? -magnitude : magnitude;
}

// The x87's conversion to a 32-bit integer: out of range it stores the
// integer indefinite. (The C++ cast itself would be undefined there.)
inline int32_t HardwareTruncate(long double value) {
    // The lower bound is one further out because -2147483648.5 still truncates into range. NaN
    // fails both comparisons and so lands here too.
    if (!(value > -2147483649.0L && value < 2147483648.0L)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Any NaN matches any other; all else must agree in every bit, so +0 and -0 differ.
inline bool SameResult(const Subunit7::Extended& ours, long double hardware) {
    if (std::isnan(hardware)) return ours.IsNaN();
    const Subunit7::Extended h = FromHardware(hardware);
    return ours.SignExponent() == h.SignExponent() && ours.Significand() == h.Significand();
}

inline std::string Bits(const Subunit7::Extended& x) {
    std::ostringstream out;
    out << std::hex << x.SignExponent() << ':' << x.Significand();
    return out.str();
}

// Where two stored reals have a Fixed form, the motion's integer arithmetic on
// them against the hardware's on their values: the stored sum, its Conv, the
// order.
template <class Where>
std::string CompareFixedWithHardware(const Subunit7::Real6& a, const Subunit7::Real6& b, const Where& where) {
    Subunit7::Fixed x, y;
    if (!a.ToFixed(x) || !b.ToFixed(y)) return "";
    const long double hardwareX = HardwareReal6Value(a.Bytes());
    const long double hardwareY = HardwareReal6Value(b.Bytes());
    Subunit7::Fixed sum;
    const Subunit7::Real6 stored = Subunit7::Real6::FromFixed(x + y, sum);
    if (stored.Bytes() != HardwareReal6Bytes(hardwareX + hardwareY)) return where("Fixed sum's store");
    if (Subunit7::Conv(sum) != HardwareTruncate(HardwareReal6Value(stored.Bytes()) + 0.5L)) return where("Fixed Conv");
    if ((x < y) != (hardwareX < hardwareY) || (x >= y) != (hardwareX >= hardwareY)) return where("Fixed order");
    return "";
}

// Every operation on a and b, by both; the first difference, or "" if none.
inline std::string CompareWithHardware(const Subunit7::Extended& a, const Subunit7::Extended& b) {
    using Subunit7::Extended;
    const long double x = ToHardware(a);
    const long double y = ToHardware(b);
    const auto where = [&](const char* what) { return std::string(what) + " of " + Bits(a) + " and " + Bits(b); };
    if (!SameResult(a + b, x + y)) return where("sum");
    if (!SameResult(a - b, x - y)) return where("difference");
    if (!SameResult(a * b, x * y)) return where("product");
    if (!SameResult(a / b, x / y)) return where("quotient");
    if (!SameResult(Subunit7::Sqrt(a), std::sqrt(x))) return where("square root");
    if ((a == b) != (x == y) || (a != b) != (x != y)) return where("equality");
    if ((a < b) != (x < y) || (a <= b) != (x <= y)) return where("order");
    if ((a > b) != (x > y) || (a >= b) != (x >= y)) return where("reverse order");
    if (Subunit7::Truncate(a) != HardwareTruncate(x)) return where("truncation");
    if (Subunit7::Conv(a) != HardwareTruncate(x + 0.5L)) return where("Conv");
    if (Subunit7::Real6(a).Bytes() != HardwareReal6Bytes(x)) return where("Real6 store");
    const Subunit7::Real6 stored = Subunit7::Real6::FromBytes(HardwareReal6Bytes(x));
    if (!SameResult(stored.Value(), HardwareReal6Value(stored.Bytes()))) return where("Real6 load");
    return CompareFixedWithHardware(Subunit7::Real6(a), Subunit7::Real6(b), where);
}
#else
inline constexpr bool HaveX87 = false;
#endif

}  // namespace TestSupport
