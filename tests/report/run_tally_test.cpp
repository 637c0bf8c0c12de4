// The tally counting a handled result: the counter of its outcome and the result kept.
#include "runner/report/run_tally.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace checkrun {
namespace {

using Kind = CheckOutcome::Kind;

// Every outcome goes to its one counter; results stay in the order counted, captured bytes and
// all, and the total and other counts are left alone.
TEST(RunTally, CountsEachOutcomeAndKeepsTheResult) {
  const struct {
    Kind kind;
    std::uint64_t passed, failed, ignored;
  } cases[] = {
      {Kind::Passed, 1, 0, 0},
      {Kind::Failed, 0, 1, 0},
      {Kind::FailedWithMessage, 0, 1, 0},
      {Kind::TimeLimitExceeded, 0, 1, 0},
      {Kind::Ignored, 0, 0, 1},
  };
  RunTally all;
  all.total = 7;
  std::uint64_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    RunTally one;
    one.count(CompletedCheck{id, nullptr, CheckOutcome{c.kind, {}}, std::nullopt, "out"});
    EXPECT_EQ(one.passed, c.passed);
    EXPECT_EQ(one.failed, c.failed);
    EXPECT_EQ(one.ignored, c.ignored);
    EXPECT_EQ(one.measured, 0u);
    ASSERT_EQ(one.results.size(), 1u);
    EXPECT_EQ(one.results[0].captured, "out");
    all.count(CompletedCheck{id++, nullptr, CheckOutcome{c.kind, "m"}, std::nullopt, {}});
  }
  EXPECT_EQ(all.passed, 1u);
  EXPECT_EQ(all.failed, 3u);
  EXPECT_EQ(all.ignored, 1u);
  EXPECT_EQ(all.total, 7u);
  ASSERT_EQ(all.results.size(), 5u);
  for (std::uint64_t i = 0; i < all.results.size(); ++i) {
    EXPECT_EQ(all.results[i].id, i);
    EXPECT_EQ(all.results[i].outcome.kind, cases[i].kind);
  }
  EXPECT_EQ(all.results_of(Kind::Failed, Kind::FailedWithMessage).size(), 2u);
}

}  // namespace
}  // namespace checkrun
