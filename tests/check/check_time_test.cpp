// Text forms of check and run durations: fixed decimals and the shortest seconds form.
#include "runner/check/check_time.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace checkrun {
namespace {

using std::chrono::nanoseconds;

struct FixedCase {
  std::int64_t nanos;
  const char* check_text;
  const char* suite_text;
};

// Rounding goes from the exact binary value of the double, as printf's %.Nf does: 0.0045 is
// stored just below the half and rounds down, 0.0125 just above and rounds up.
constexpr FixedCase FIXED_CASES[] = {
    {0, "0.000s", "0.00s"},
    {1'000'000, "0.001s", "0.00s"},
    {4'000'000, "0.004s", "0.00s"},
    {4'500'000, "0.004s", "0.00s"},
    {12'500'000, "0.013s", "0.01s"},
    {5'000'000, "0.005s", "0.01s"},
    {15'000'000, "0.015s", "0.01s"},
    {999'999'600, "1.000s", "1.00s"},
    {1'500'000'000, "1.500s", "1.50s"},
    {61'234'000'000, "61.234s", "61.23s"},
    {125'000'000'000, "125.000s", "125.00s"},
};

TEST(DurationText, FixedDecimalsRoundLikePrintf) {
  for (const FixedCase& c : FIXED_CASES) {
    SCOPED_TRACE(c.nanos);
    EXPECT_EQ(CheckTime{nanoseconds(c.nanos)}.text(), c.check_text);
    EXPECT_EQ(SuiteTime{nanoseconds(c.nanos)}.text(), c.suite_text);
  }
}

TEST(DurationText, SecondsAddWholeSecondsAndFraction) {
  EXPECT_EQ(seconds_of(nanoseconds(2'500'000'000)), 2.5);
  EXPECT_EQ(seconds_of(nanoseconds(0)), 0.0);
  EXPECT_EQ(seconds_of(nanoseconds(4'123'000)), 4.123e-3);
}

struct ShortestCase {
  std::int64_t nanos;
  const char* text;
};

constexpr ShortestCase SHORTEST_CASES[] = {
    {0, "0"},
    {2'000'000'000, "2"},
    {1'500'000'000, "1.5"},
    {4'123'000, "0.004123"},
    {3'412'000, "0.003412"},
    {123'456, "0.000123456"},
    {1, "0.000000001"},
    {10'000, "0.00001"},
    {100'000'000, "0.1"},
    {1'000'000'001, "1.000000001"},
    {100'000'000'000'000, "100000"},
    {123'456'789'000'000'000, "123456789"},
};

TEST(DurationText, ShortestSecondsHasNoExponent) {
  for (const ShortestCase& c : SHORTEST_CASES) {
    SCOPED_TRACE(c.nanos);
    EXPECT_EQ(shortest_seconds(nanoseconds(c.nanos)), c.text);
  }
}

// Over many durations the text reads back to the same double and is plain decimal: digits,
// at most one point, no exponent, no trailing zero after the point.
TEST(DurationText, ShortestSecondsReadsBackExactly) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    const auto bits = static_cast<std::int64_t>(random() >> (random() % 63 + 1));
    const nanoseconds d(bits);
    const std::string text = shortest_seconds(d);
    SCOPED_TRACE(text);
    ASSERT_EQ(text.find_first_not_of("0123456789."), std::string::npos);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), seconds_of(d));
    if (text.find('.') != std::string::npos) {
      ASSERT_NE(text.back(), '0');
      ASSERT_NE(text.back(), '.');
    }
  }
}

}  // namespace
}  // namespace checkrun
