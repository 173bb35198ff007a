/*
 * Checks the six-byte Real6 format: its bytes, its rounding, and its conversions from integers and
 * to and from Fixed, which counts units of 2^-32. Expected values are built as exact Extended
 * numbers, and the short paths through integers and Fixed must give the same bytes as the path
 * through Extended. A last test pins the random generator's sequence.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <random>
#include <vector>

#include "Subunit7/Real6.h"
#include "support/ExtendedValues.h"

using Subunit7::Extended;
using Subunit7::Fixed;
using Subunit7::Real6;
using TestSupport::Pow2;
using TestSupport::Ratio;

namespace {

using Bytes = std::array<uint8_t, 6>;

TEST(Real6Test, StoresTheDocumentedBytes) {
    struct Case {
        Extended value;
        Bytes bytes;
    };
    // The first byte is the exponent, 129 for values from 1 up to 2, and the top bit of the last
    // byte is the sign. The leading 1 of the fraction is not stored: 100 is 1.5625 * 2^6, so the
    // exponent is 135 (0x87) and .5625 becomes 0x48.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},         {1, {129, 0, 0, 0, 0, 0}},
        {2, {130, 0, 0, 0, 0, 0}},       {16, {133, 0, 0, 0, 0, 0}},
        {-2, {130, 0, 0, 0, 0, 0x80}},   {Ratio(1, 2), {128, 0, 0, 0, 0, 0}},
        {100, {0x87, 0, 0, 0, 0, 0x48}}, {Ratio(2451, 4), {0x8A, 0, 0, 0, 0x30, 0x19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(Real6(c.value).Bytes(), c.bytes);
        EXPECT_EQ(Real6::FromBytes(c.bytes).Value(), c.value);
    }
}

TEST(Real6Test, RoundsTo39FractionBitsHalvesAwayFromZero) {
    const Extended ulp = Pow2(-39);  // one unit of the last place at 1.0
    struct Case {
        const char* name;
        Extended value;
        Extended stored;
    };
    // The value 2 - ulp / 2 lies midway between 2 - ulp and 2, so it goes up to 2 and takes the
    // next exponent. At the low end 2^-128 uses exponent byte 1, and 2^-129 would need 0, which
    // stands for zero.
    const Case cases[] = {
        {"exactly half goes up", 1 + ulp / 2, 1 + ulp},
        {"negative half goes away from zero", -(1 + ulp / 2), -(1 + ulp)},
        {"just below half goes down", 1 + ulp / 2 - Pow2(-62), 1},
        {"one and a half units go up", 1 + 3 * ulp / 2, 1 + 2 * ulp},
        {"rounding carries into the exponent", 2 - ulp / 2, 2},
        {"smallest exponent kept", Pow2(-128), Pow2(-128)},
        {"too small becomes zero", Pow2(-129), 0},
        {"a third", Ratio(1, 3), Extended::FromBits(16381, 0xAAAAAAAAAB000000)},  // 0xAAAAAAAAAB * 2^-41,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Real6(c.value).Value(), c.stored);
    }
}

TEST(Real6Test, AnIntegerStoresAsItsExtendedDoes) {
    // The fixed seed repeats the same numbers on every run, so a failure can be reproduced.
    std::mt19937 random(0x1E7);
    std::vector<int32_t> integers = {0, 1, -1, 2, 640, -640, 1 << 29, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    // Shifting by 0 to 31 bits spreads the numbers over all sizes; unshifted ones would nearly all
    // be large.
    for (int i = 0; i < 10000; ++i) integers.push_back(static_cast<int32_t>(random()) >> (random() % 32));
    for (int32_t integer : integers) ASSERT_EQ(Real6(integer).Bytes(), Real6(Extended(integer)).Bytes()) << integer;
}

TEST(Real6Test, AZeroExponentReadsAsZero) {
    // Only the exponent byte decides here: the set fraction and sign bits are ignored.
    EXPECT_EQ(Real6::FromBytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).Value(), 0);
    EXPECT_EQ(Real6().Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real6Test, ConversionTruncatesAfterAddingAHalf) {
    struct Case {
        Extended value;
        int32_t integer;
    };
    // The half is added for negative numbers too, and the cut is toward zero. So -2.7 becomes -2.2
    // and then -2, and a whole -16 becomes -15.5 and then -15.
    for (const Case& c : {Case{Ratio(5, 2), 3}, Case{Ratio(-27, 10), -2}, Case{Ratio(9, 4), 2},
                          Case{Ratio(2451, 4), 613}, Case{Ratio(-1, 2), 0}, Case{Ratio(-3, 2), -1},
                          Case{Ratio(-15703, 1000), -15}, Case{Ratio(3068, 1000), 3}, Case{-16, -15}}) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(Subunit7::Conv(c.value), c.integer);
    }
}

// units * 2^-32, its magnitude's bits moved up to the significand's top.
Extended ValueOf(Fixed value) {
    // Zero has no top bit to find, and the shift below would be by 64, which is undefined.
    if (value.Units() == 0) return 0;
    const auto raw = static_cast<uint64_t>(value.Units());
    // Negating in unsigned arithmetic also holds for the lowest int64_t, whose magnitude does not
    // fit the signed type.
    const uint64_t magnitude = value.Units() < 0 ? uint64_t{0} - raw : raw;
    // For 1.5 the units are 3 * 2^31, so top is 32, the exponent comes out as 16383 and the bits
    // move up by 31.
    const int top = 63 - std::countl_zero(magnitude);
    const auto sign = static_cast<uint16_t>(value.Units() < 0 ? 0x8000 : 0);
    return Extended::FromBits(static_cast<uint16_t>(sign | (16383 + top - 32)), magnitude << (63 - top));
}

TEST(Real6Test, AFixedFormExistsExactlyForSmallWholeNumbersOf2ToTheMinus32) {
    struct Case {
        const char* name;
        Real6 real;
        bool hasForm;
    };
    // A form needs a whole number of units and a magnitude below 2^29. The last fraction bit of a
    // Real6 at 2^7 is worth 2^-32 and just fits, while at 1 it is worth 2^-39 and does not.
    const Case cases[] = {
        {"zero", Real6(0), true},
        {"a zero exponent with other bits", Real6::FromBytes({0, 1, 2, 3, 4, 0x85}), true},
        {"one", Real6(1), true},
        {"minus two and a half", Real6(Ratio(-5, 2)), true},
        {"2^-32", Real6(Pow2(-32)), true},
        {"2^-33", Real6(Pow2(-33)), false},
        {"three times 2^-33", Real6(3 * Pow2(-33)), false},
        {"39 fraction bits at 1", Real6(1 + Pow2(-39)), false},
        {"39 fraction bits at 2^7", Real6(Pow2(7) + Pow2(-32)), true},
        {"just below 2^29", Real6(Pow2(29) - Pow2(-10)), true},
        {"minus just below 2^29", Real6(-(Pow2(29) - Pow2(-10))), true},
        {"2^29", Real6(Pow2(29)), false},
        {"the largest", Real6::FromBytes({255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so the zero cases pass only if ToFixed really writes
        // its result.
        Fixed value = Fixed::FromUnits(12345);
        ASSERT_EQ(c.real.ToFixed(value), c.hasForm);
        if (c.hasForm) {
            EXPECT_EQ(ValueOf(value), c.real.Value());
        }
    }
}

TEST(Real6Test, StoringAFixedGivesTheBitsOfStoringItsExtended) {
    const auto check = [](int64_t units) {
        const Fixed value = Fixed::FromUnits(units);
        Fixed stored;
        const Real6 real = Real6::FromFixed(value, stored);
        const Real6 want(ValueOf(value));
        ASSERT_EQ(real.Bytes(), want.Bytes()) << units;
        // The second result must be the rounded value that the Real6 holds, not the Fixed that
        // went in.
        ASSERT_EQ(ValueOf(stored), want.Value()) << units;
    };
    // Up to 40 significant bits are kept exactly. bit40 + 1 has 41, so its last 1 is a half and
    // goes up to bit40 + 2; 2 * bit40 + 1 has 42, so its 1 is only a quarter and is dropped.
    const int64_t bit40 = int64_t{1} << 40;
    // Exact, a half going up, just below a half, a half away from zero below
    // zero, a carry into a new bit, the largest sums.
    for (int64_t units : {int64_t{0}, int64_t{1}, int64_t{-1}, bit40 - 1, bit40 + 1, 2 * bit40 + 1, 2 * bit40 + 3,
                          -(2 * bit40 + 1), 4 * bit40 - 1, (int64_t{1} << 62) - 1, -((int64_t{1} << 62) - 1)})
        check(units);
    std::mt19937_64 random(0xF1AED);
    for (int i = 0; i < 100000; ++i) {
        const auto bits = static_cast<int>(random() % 62 + 1);  // the magnitude's width
        // Setting the top bit gives the magnitude exactly the chosen width, so narrow values are
        // tested as often as wide ones.
        const auto magnitude = static_cast<int64_t>(random() >> (64 - bits) | uint64_t{1} << (bits - 1));
        check(random() % 2 != 0 ? -magnitude : magnitude);
    }
}

TEST(RandomTest, FollowsItsSeedFromZero) {
    Subunit7::SetRandSeed(0);
    EXPECT_EQ(Subunit7::Random(1000), 0u);
    EXPECT_EQ(Subunit7::RandSeed(), 1u);
    // The seed moves on first and the result is scaled from the new one: with a limit of 2^31 that
    // is half of 134775814.
    EXPECT_EQ(Subunit7::Random(0x80000000u), 67387907u);
    EXPECT_EQ(Subunit7::RandSeed(), 134775814u);
    for (int i = 0; i < 1000; ++i) ASSERT_LT(Subunit7::Random(9), 9u);
    // The seed is global, so it is put back for whatever test runs next.
    Subunit7::SetRandSeed(0);
}

}  // namespace
