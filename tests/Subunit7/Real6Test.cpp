/*
 * Checks the 6-byte real against exact values: its stored bytes, its rounding, its smallest
 * numbers and its conversion to whole numbers, followed by the random generator. Values are built
 * as Extended, which is precise enough to hold the halfway cases that Real6 has to round.
 */
#include <gtest/gtest.h>

#include "Subunit7/Real6.h"
#include "support/ExtendedValues.h"

using Subunit7::Extended;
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
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},         {1, {129, 0, 0, 0, 0, 0}},
        {2, {130, 0, 0, 0, 0, 0}},       {16, {133, 0, 0, 0, 0, 0}},
        {-2, {130, 0, 0, 0, 0, 0x80}},   {Ratio(1, 2), {128, 0, 0, 0, 0, 0}},
        {100, {0x87, 0, 0, 0, 0, 0x48}}, {Ratio(2451, 4), {0x8A, 0, 0, 0, 0x30, 0x19}},
    };
    // Both directions are tested, so a fault in writing cannot be hidden by a matching one in
    // reading.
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
    // Near 1.0 the stored values lie 2^-39 apart, so 2^-40 is exactly half a step and taking off
    // 2^-62 tips it downward. 2 - 2^-40 lies halfway between the last value below 2 and 2 itself,
    // and so becomes 2.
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

TEST(Real6Test, AZeroExponentReadsAsZero) {
    // The other bytes, sign bit included, are ignored when the first is zero.
    EXPECT_EQ(Real6::FromBytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).Value(), 0);
    EXPECT_EQ(Real6().Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real6Test, ConversionTruncatesAfterAddingAHalf) {
    struct Case {
        Extended value;
        int32_t integer;
    };
    // The half is added for negative numbers too, and the cut goes toward zero: -2.7 becomes -2.2
    // and then -2, and even -16 becomes -15.5 and then -15.
    for (const Case& c : {Case{Ratio(5, 2), 3}, Case{Ratio(-27, 10), -2}, Case{Ratio(9, 4), 2},
                          Case{Ratio(2451, 4), 613}, Case{Ratio(-1, 2), 0}, Case{Ratio(-3, 2), -1},
                          Case{Ratio(-15703, 1000), -15}, Case{Ratio(3068, 1000), 3}, Case{-16, -15}}) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(Subunit7::Conv(c.value), c.integer);
    }
}

TEST(RandomTest, FollowsItsSeedFromZero) {
    Subunit7::SetRandSeed(0);
    EXPECT_EQ(Subunit7::Random(1000), 0u);
    EXPECT_EQ(Subunit7::RandSeed(), 1u);
    // The seed goes from 1 to 134775814 first, and the result is the upper half of its 64-bit
    // product with the range: times 2^31, divided by 2^32, is 67387907.
    EXPECT_EQ(Subunit7::Random(0x80000000u), 67387907u);
    EXPECT_EQ(Subunit7::RandSeed(), 134775814u);
    for (int i = 0; i < 1000; ++i) ASSERT_LT(Subunit7::Random(9), 9u);
    // The seed is shared by the whole program, so it is put back to zero for the tests that
    // follow.
    Subunit7::SetRandSeed(0);
}

}  // namespace
