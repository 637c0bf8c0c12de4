// distribution_summary: order, the upper median, wrap-around sums and unsigned comparison.
#include "src/bin/scenery-bake/summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace scenery {
namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t HIGH_BIT = std::uint64_t{1} << 63;

struct SummaryCase {
  std::string_view name;
  std::vector<std::uint64_t> values;
  std::optional<DistributionSummary> want;
};

const SummaryCase SUMMARY_CASES[] = {
    {"empty", {}, std::nullopt},
    {"basic", {0, 0, 3, 5, 7, 10, 20}, DistributionSummary{0, 5, 20, 45, 5}},
    {"basic shuffled", {20, 5, 0, 10, 3, 7, 0}, DistributionSummary{0, 5, 20, 45, 5}},
    {"one value", {42}, DistributionSummary{42, 42, 42, 42, 1}},
    {"one zero", {0}, DistributionSummary{0, 0, 0, 0, 0}},
    {"one largest", {MAX}, DistributionSummary{MAX, MAX, MAX, MAX, 1}},
    {"even count takes upper middle", {0, 1, 2, 3}, DistributionSummary{0, 2, 3, 6, 3}},
    {"two values", {4, 1}, DistributionSummary{1, 4, 4, 5, 2}},
    {"all zeros", {0, 0, 0}, DistributionSummary{0, 0, 0, 0, 0}},
    {"wrap-around sum", {MAX, 2}, DistributionSummary{2, MAX, MAX, 1, 2}},
    {"sum wraps to zero", {MAX, 1, 0}, DistributionSummary{0, 1, MAX, 0, 2}},
    {"unsigned order",
     {HIGH_BIT, 1, HIGH_BIT + 5},
     DistributionSummary{1, HIGH_BIT, HIGH_BIT + 5, 2 * HIGH_BIT + 6, 3}},
    {"duplicates", {7, 7, 7, 7}, DistributionSummary{7, 7, 7, 28, 4}},
};

// Every row gives its record, or nothing for the empty list.
TEST(DistributionSummary, MatchesTable) {
  for (const SummaryCase& c : SUMMARY_CASES) {
    SCOPED_TRACE(std::string{c.name});
    EXPECT_EQ(distribution_summary(c.values), c.want);
  }
}

// Any order of the same values gives the same record, and the input is left as it was.
TEST(DistributionSummary, IgnoresOrderAndKeepsInput) {
  std::vector<std::uint64_t> values(1001);
  std::iota(values.begin(), values.end(), std::uint64_t{0});
  const DistributionSummary want{0, 500, 1000, 500500, 1000};
  std::mt19937_64 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(values.begin(), values.end(), random);
    const std::vector<std::uint64_t> before = values;
    EXPECT_EQ(distribution_summary(values), want);
    EXPECT_EQ(values, before);
  }
}

// The median is the value at position n / 2 of a full sort, for many random lists.
TEST(DistributionSummary, AgreesWithFullSort) {
  std::mt19937_64 random(11);
  for (std::size_t n = 1; n < 200; ++n) {
    std::vector<std::uint64_t> values(n);
    for (auto& v : values)
      v = random() % 4 == 0 ? 0 : random() % 50 + (random() % 2 ? HIGH_BIT : 0);
    std::vector<std::uint64_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::uint64_t sum = 0;
    for (auto v : values) sum += v;
    const auto nonzero = static_cast<std::uint64_t>(
        std::count_if(values.begin(), values.end(), [](std::uint64_t v) { return v != 0; }));
    SCOPED_TRACE(n);
    EXPECT_EQ(distribution_summary(values),
              (DistributionSummary{sorted.front(), sorted[n / 2], sorted.back(), sum, nonzero}));
  }
}

}  // namespace
}  // namespace scenery
