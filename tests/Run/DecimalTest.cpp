// The one decimal parser behind the command line's numbers and the key
// scripts' frame counts and clock readings.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "Run/Decimal.h"

namespace {

TEST(DecimalTest, DigitsUpToTheLimitAndNothingElse) {
    constexpr uint64_t Max64 = UINT64_MAX;
    struct Case {
        std::string text;
        uint64_t max;
        std::optional<uint64_t> value;
    };
    const Case cases[] = {
        {"0", 10, 0},
        {"10", 10, 10},
        {"11", 10, std::nullopt},
        {"3", 3, 3},
        {"5", 3, std::nullopt},  // one digit past a small limit
        {"4294967295", UINT32_MAX, UINT32_MAX},
        {"4294967296", UINT32_MAX, std::nullopt},
        {"18446744073709551615", Max64, Max64},
        {"18446744073709551616", Max64, std::nullopt},  // one past what 64 bits hold
        {"99999999999999999999999", Max64, std::nullopt},
        {"0000000000000000000000007", 10, 7},  // leading zeros are only digits
        {"", 10, std::nullopt},
        {"-1", 10, std::nullopt},
        {"+1", 10, std::nullopt},
        {" 1", 10, std::nullopt},
        {"1 ", 10, std::nullopt},
        {"1e3", 5000, std::nullopt},
        {"0x10", 100, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Run::ParseDecimal(c.text, c.max), c.value) << '"' << c.text << '"';
}

}  // namespace
