#include <gtest/gtest.h>

#include <cmath>

#include "Subunit7/Real6.h"

using Subunit7::Real6;

namespace {

using Bytes = std::array<uint8_t, 6>;

TEST(Real6Test, StoresTheDocumentedBytes) {
    struct Case {
        long double value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0.0L, {0, 0, 0, 0, 0, 0}},
        {1.0L, {129, 0, 0, 0, 0, 0}},
        {2.0L, {130, 0, 0, 0, 0, 0}},
        {16.0L, {133, 0, 0, 0, 0, 0}},
        {-2.0L, {130, 0, 0, 0, 0, 0x80}},
        {0.5L, {128, 0, 0, 0, 0, 0}},
        {100.0L, {0x87, 0, 0, 0, 0, 0x48}},
        {612.75L, {0x8A, 0, 0, 0, 0x30, 0x19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.value));
        EXPECT_EQ(Real6(c.value).Bytes(), c.bytes);
        EXPECT_EQ(Real6::FromBytes(c.bytes).Value(), c.value);
    }
}

TEST(Real6Test, RoundsTo39FractionBitsHalvesAwayFromZero) {
    const long double ulp = std::ldexp(1.0L, -39);  // one unit of the last place at 1.0
    struct Case {
        const char* name;
        long double value;
        long double stored;
    };
    const Case cases[] = {
        {"exactly half goes up", 1 + ulp / 2, 1 + ulp},
        {"negative half goes away from zero", -(1 + ulp / 2), -(1 + ulp)},
        {"just below half goes down", 1 + ulp / 2 - std::ldexp(1.0L, -62), 1},
        {"one and a half units go up", 1 + 3 * ulp / 2, 1 + 2 * ulp},
        {"rounding carries into the exponent", 2 - ulp / 2, 2},
        {"smallest exponent kept", std::ldexp(1.0L, -128), std::ldexp(1.0L, -128)},
        {"too small becomes zero", std::ldexp(1.0L, -129), 0},
        {"a third", 1.0L / 3, 0xAAAAAAAAABp-41L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Real6(c.value).Value(), c.stored);
    }
}

TEST(Real6Test, AZeroExponentReadsAsZero) {
    EXPECT_EQ(Real6::FromBytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).Value(), 0.0L);
    EXPECT_EQ(Real6().Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real6Test, ConversionTruncatesAfterAddingAHalf) {
    struct Case {
        long double value;
        int32_t integer;
    };
    for (const Case& c : {Case{2.5L, 3}, Case{-2.7L, -2}, Case{2.25L, 2}, Case{612.75L, 613}, Case{-0.5L, 0},
                          Case{-1.5L, -1}, Case{-15.703L, -15}, Case{3.068L, 3}, Case{-16.0L, -15}}) {
        SCOPED_TRACE(static_cast<double>(c.value));
        EXPECT_EQ(Subunit7::Conv(c.value), c.integer);
    }
}

TEST(RandomTest, FollowsItsSeedFromZero) {
    Subunit7::SetRandSeed(0);
    EXPECT_EQ(Subunit7::Random(1000), 0u);
    EXPECT_EQ(Subunit7::RandSeed(), 1u);
    EXPECT_EQ(Subunit7::Random(0x80000000u), 67387907u);
    EXPECT_EQ(Subunit7::RandSeed(), 134775814u);
    for (int i = 0; i < 1000; ++i) ASSERT_LT(Subunit7::Random(9), 9u);
    Subunit7::SetRandSeed(0);
}

}  // namespace
