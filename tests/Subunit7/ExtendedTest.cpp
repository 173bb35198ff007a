#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Subunit7/Extended.h"
#include "Subunit7/Real6.h"
#include "support/ExtendedValues.h"
#include "support/X87Reference.h"

using Subunit7::Extended;
using Subunit7::Real6;
using TestSupport::Pow2;
using TestSupport::Ratio;

namespace {

constexpr uint64_t Top = uint64_t{1} << 63;

Extended Bits(uint16_t signExponent, uint64_t significand) { return Extended::FromBits(signExponent, significand); }
Extended Real6Value(const std::array<uint8_t, 6>& bytes) { return Real6::FromBytes(bytes).Value(); }

const Extended One = 1;
const Extended OneAndAnUlp = Bits(0x3FFF, Top | 1);  // 1 + 2^-63
const Extended Largest = Bits(0x7FFE, ~uint64_t{0});
const Extended SmallestNormal = Bits(0x0001, Top);
const Extended SmallestSubnormal = Bits(0x0000, 1);
const Extended Infinity = Bits(0x7FFF, Top);
const Extended NaN = Bits(0xFFFF, Top | (Top >> 1));
const Extended NegativeZero = Bits(0x8000, 0);
const Extended LargestReal6 = Real6Value({255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
const Extended SmallestReal6 = Real6Value({1, 0, 0, 0, 0, 0});

// Operand pairs where rounding, alignment and the special values show.
std::vector<std::pair<Extended, Extended>> HandPicked() {
    std::vector<std::pair<Extended, Extended>> pairs = {
        // Ties at the 64-bit boundary: to even either way, and just above.
        {One, Pow2(-64)},
        {OneAndAnUlp, Pow2(-64)},
        {One, Pow2(-64) * OneAndAnUlp},
        {One, -Pow2(-65)},
        {Bits(0x403E, ~uint64_t{0}), 1},  // 2^64 - 1 + 1 carries into a new exponent
        {Bits(0x3FFF, Top | 3), Bits(0x3FFF, Top | 1)},
        {Extended(0x7FFFFFFF), Extended(0x7FFFFFFF)},
        {Ratio(1, 3), 3},
        // Ties at the 40-bit store.
        {One + Pow2(-40), 1},
        {-(One + Pow2(-40)), 1},
        {One + Pow2(-40) - Pow2(-63), 1},
        {2 - Pow2(-40), 1},
        // Exponents more than 64 apart.
        {One, Pow2(-70)},
        {One, -Pow2(-70)},
        {Pow2(100), -1},
        {One, Pow2(-65) * OneAndAnUlp},
        {Pow2(-200), Pow2(300)},
        // Cancellation, and signed zeros.
        {Ratio(1, 3), Ratio(1, 3)},
        {Ratio(1, 3), -Ratio(1, 3)},
        {0, NegativeZero},
        {NegativeZero, NegativeZero},
        {NegativeZero, 5},
        {-5, NegativeZero},
        // Real6's extremes, and what lies just outside them.
        {LargestReal6, SmallestReal6},
        {-LargestReal6, LargestReal6},
        {SmallestReal6, Pow2(-129)},
        {SmallestReal6 / 2, 3},
        {LargestReal6 * 2, -1},
        // The format's own extremes and special values.
        {Largest, Largest},
        {SmallestNormal, SmallestSubnormal},
        {SmallestNormal, Pow2(-64)},
        {SmallestSubnormal, -SmallestSubnormal},
        {Infinity, Infinity},
        {Infinity, -Infinity},
        {Infinity, 0},
        {NaN, 1},
        {0, 0},
        {-7, 0},
    };
    // The integers the scene feeds in: places, sizes, velocities, squares.
    const int32_t integers[] = {0,   1,   -1,  2,   -2,  3,   -4,  16,     20,      100,        458,
                                599, 600, 612, 613, 640, 480, 627, 640000, 1000000, 0x7FFFFFFF, INT32_MIN};
    for (int32_t a : integers)
        for (int32_t b : integers) pairs.emplace_back(a, b);
    return pairs;
}

// A generator of operands that lie where carries, ties and cancellations
// happen: runs of ones, long tails of zeros or ones, nearby exponents.
class OperandSource {
public:
    explicit OperandSource(uint64_t seed) : state_(seed) {}

    std::pair<Extended, Extended> Pair() {
        const int32_t base = BaseExponent();
        const Extended a = Operand(base);
        const uint64_t pick = Next() % 16;
        int32_t distance = 0;
        if (pick < 6)
            distance = 0;
        else if (pick < 10)
            distance = static_cast<int32_t>(Next() % 7) - 3;
        else if (pick < 14)
            distance = static_cast<int32_t>(Next() % 12) + 60;
        else
            distance = static_cast<int32_t>(Next() % 400) - 200;
        if (Next() % 2) distance = -distance;
        return {a, Operand(base + distance)};
    }

private:
    uint64_t Next() {
        // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    int32_t BaseExponent() {
        switch (Next() % 16) {
            case 0: return 16383 - static_cast<int32_t>(Next() % 80);    // near overflow
            case 1: return -16382 + static_cast<int32_t>(Next() % 140);  // near and below the normal range
            case 2: return static_cast<int32_t>(Next() % 32000) - 16000;
            default: return static_cast<int32_t>(Next() % 280) - 140;  // where Real6 lives
        }
    }

    uint64_t Significand() {
        const uint64_t r = Next();
        const int k = static_cast<int>(Next() % 64);
        switch (Next() % 8) {
            case 0: return ~uint64_t{0} << k;                   // a run of ones
            case 1: return Top | ((r >> k) << k);               // trailing zeros
            case 2: return Top | r | ((uint64_t{1} << k) - 1);  // trailing ones
            case 3: return Top | (r >> k);                      // close above a power of two
            case 4: return Top | (r & 0xFF);
            default: return Top | r;
        }
    }

    Extended Operand(int32_t exponent) {
        const bool negative = Next() % 2 != 0;
        const uint64_t rare = Next() % 256;
        if (rare == 0) return negative ? NegativeZero : Extended(0);
        if (rare == 1) return negative ? -Infinity : Infinity;
        if (rare == 2) return NaN;
        if (rare < 8) return Extended(static_cast<int32_t>(Next()));
        const uint16_t sign = negative ? 0x8000 : 0;
        uint64_t significand = Significand();
        int32_t field = exponent + 16383;
        if (field >= 0x7FFF) field = 0x7FFE;
        if (field < 1) {  // a subnormal
            const int shift = 1 - field;
            significand = shift >= 64 ? 1 : (significand >> shift) | 1;
            field = 0;
        }
        return Bits(static_cast<uint16_t>(sign | field), significand);
    }

    uint64_t state_;
};

// Results of every operation, folded into one number (FNV-1a over the bits).
class Digest {
public:
    void Add(const Extended& x) {
        Mix(x.SignExponent());
        Mix(x.Significand());
    }
    void Add(const std::array<uint8_t, 6>& bytes) {
        for (uint8_t b : bytes) Mix(b);
    }
    void Add(uint64_t value) { Mix(value); }
    uint64_t Value() const { return hash_; }

private:
    void Mix(uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (value >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
    }
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

void DigestAll(Digest& digest, const Extended& a, const Extended& b) {
    digest.Add(a + b);
    digest.Add(a - b);
    digest.Add(a * b);
    digest.Add(a / b);
    digest.Add(Sqrt(a));
    const bool order[] = {a == b, a != b, a<b, a <= b, a> b, a >= b};
    for (bool o : order) digest.Add(uint64_t{o});
    digest.Add(static_cast<uint64_t>(static_cast<uint32_t>(Subunit7::Truncate(a))));
    digest.Add(static_cast<uint64_t>(static_cast<uint32_t>(Subunit7::Conv(a))));
    digest.Add(Real6(a).Bytes());
}

TEST(ExtendedTest, AgreesWithTheX87OnHandPickedCases) {
    if (!TestSupport::HaveX87) GTEST_SKIP() << "no x87 extended long double on this machine to compare with";
#ifdef LUMARIS_HAVE_X87
    for (const auto& [a, b] : HandPicked()) {
        EXPECT_EQ(TestSupport::CompareWithHardware(a, b), "");
        EXPECT_EQ(TestSupport::CompareWithHardware(b, a), "");
    }
#endif
}

// The enemy's aim: the root of an integer, a sixteenth of it stored, and a
// quotient converted, over the whole screen.
TEST(ExtendedTest, AgreesWithTheX87OnTheEnemysAim) {
    if (!TestSupport::HaveX87) GTEST_SKIP() << "no x87 extended long double on this machine to compare with";
#ifdef LUMARIS_HAVE_X87
    for (int32_t dx = -640; dx <= 640; dx += 3)
        for (int32_t dy = -480; dy <= 480; dy += 3) {
            const int32_t squares = dx * dx + dy * dy;
            const Real6 ours(Subunit7::Sqrt(squares) / 16);
            const long double hardware = std::sqrt(static_cast<long double>(squares)) * 0.0625L;
            ASSERT_EQ(ours.Bytes(), TestSupport::HardwareReal6Bytes(hardware)) << squares;
            if (squares == 0) continue;
            const long double distance = TestSupport::HardwareReal6Value(ours.Bytes());
            ASSERT_EQ(Subunit7::Conv(dx / ours.Value()), TestSupport::HardwareTruncate(dx / distance + 0.5L));
            ASSERT_EQ(Subunit7::Conv(dy / ours.Value()), TestSupport::HardwareTruncate(dy / distance + 0.5L));
        }
#endif
}

// Ten million random pairs in eight shards, so that they run side by side.
class ExtendedRandomTest : public testing::TestWithParam<int> {};

TEST_P(ExtendedRandomTest, AgreesWithTheX87) {
    if (!TestSupport::HaveX87) GTEST_SKIP() << "no x87 extended long double on this machine to compare with";
#ifdef LUMARIS_HAVE_X87
    OperandSource source(0x5EED0000u + GetParam());
    int failures = 0;
    for (int i = 0; i < LUMARIS_EXTENDED_PAIRS / 8 && failures < 10; ++i) {
        const auto [a, b] = source.Pair();
        const std::string difference = TestSupport::CompareWithHardware(a, b);
        if (difference.empty()) continue;
        ADD_FAILURE() << difference;
        ++failures;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Shards, ExtendedRandomTest, testing::Range(0, 8));

// The same operands give the same bits everywhere: a digest of all results,
// pinned where the x87 confirmed them.
TEST(ExtendedTest, GivesTheSameBitsOnEveryMachine) {
    Digest digest;
    for (const auto& [a, b] : HandPicked()) DigestAll(digest, a, b);
    OperandSource source(0xD16E57);
    for (int i = 0; i < 200000; ++i) {
        const auto [a, b] = source.Pair();
        DigestAll(digest, a, b);
    }
    EXPECT_EQ(digest.Value(), 0xF11428E48425D8A4u);
}

TEST(ExtendedTest, SpecialValuesAreDefined) {
    EXPECT_TRUE((Infinity - Infinity).IsNaN());
    EXPECT_TRUE((Infinity * 0).IsNaN());
    EXPECT_TRUE((Extended(0) / 0).IsNaN());
    EXPECT_TRUE(Subunit7::Sqrt(-1).IsNaN());
    EXPECT_EQ(One / NegativeZero, -Infinity);
    EXPECT_EQ(Largest * 2, Infinity);
    EXPECT_FALSE(NaN == NaN);
    EXPECT_FALSE(NaN < 1 || NaN >= 1);
    EXPECT_TRUE(NegativeZero == 0);
    EXPECT_EQ(Subunit7::Truncate(NaN), INT32_MIN);
    EXPECT_EQ(Subunit7::Truncate(Pow2(31)), INT32_MIN);
    EXPECT_EQ(Subunit7::Truncate(-Pow2(31)), INT32_MIN);
    // The store: a NaN as zero, an infinity as the largest magnitude of its sign.
    EXPECT_EQ(Real6(NaN).Bytes(), Real6().Bytes());
    EXPECT_EQ(Real6(Infinity).Value(), LargestReal6);
    EXPECT_EQ(Real6(-Infinity).Value(), -LargestReal6);
    EXPECT_EQ(Real6(NegativeZero).Bytes(), Real6().Bytes());
}

}  // namespace
