// The build system's test variables read from a lookup, and the shard of a selection.
#include "runner/run/test_environment.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace checkrun {
namespace {

// Feeds the reader of the test variables from a map instead of the process environment, so the
// cases neither change nor depend on the real one. The lookup owns its values and answers nullopt
// for an absent name, which keeps that apart from a name present with an empty value. Results are
// checked as optional settings or as an exact error text. The last test needs no lookup: it cuts a
// selection into shards and checks how they fit together.
EnvLookup lookup_in(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(TestEnvironment, ReadsEachVariable) {
  const auto none = read_test_environment(lookup_in({}));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->shard || none->shard_status_file || none->junit_file ||
               none->premature_exit_file || none->filter);

  const auto all = read_test_environment(lookup_in({{"TEST_TOTAL_SHARDS", "4"},
                                                    {"TEST_SHARD_INDEX", "3"},
                                                    {"TEST_SHARD_STATUS_FILE", "/s"},
                                                    {"XML_OUTPUT_FILE", "/x.xml"},
                                                    {"TEST_PREMATURE_EXIT_FILE", "/p"},
                                                    {"TESTBRIDGE_TEST_ONLY", "hex"}}));
  ASSERT_TRUE(all);
  ASSERT_TRUE(all->shard);
  EXPECT_EQ(all->shard->total, 4u);
  EXPECT_EQ(all->shard->index, 3u);
  EXPECT_EQ(all->shard_status_file, "/s");
  EXPECT_EQ(all->junit_file, "/x.xml");
  EXPECT_EQ(all->premature_exit_file, "/p");
  EXPECT_EQ(all->filter, "hex");

  // Sharding needs both numbers; an empty value counts as unset.
  for (const auto& values : std::vector<std::map<std::string, std::string>>{
           {{"TEST_TOTAL_SHARDS", "3"}},
           {{"TEST_SHARD_INDEX", "1"}},
           {{"TEST_TOTAL_SHARDS", ""}, {"TEST_SHARD_INDEX", "x"}},
           {{"XML_OUTPUT_FILE", ""}, {"TESTBRIDGE_TEST_ONLY", ""}}}) {
    // In the third case the index `x` is no number, yet the read succeeds: with an empty total
    // there is no pair to form, so the bad index is not reported.
    const auto read = read_test_environment(lookup_in(values));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->shard || read->junit_file || read->filter);
  }
}

TEST(TestEnvironment, ShardNumberErrors) {
  // Only plain digits pass: a sign or a leading space is refused, though std::stoul would take
  // both. Indexes count from 0, so 3 of 3 is already out of range, and a total of 0 leaves no
  // valid index at all.
  const struct {
    std::string total, index, error;
  } cases[] = {
      {"three", "0", "TEST_TOTAL_SHARDS is not a decimal number: `three`"},
      {"3", "1.0", "TEST_SHARD_INDEX is not a decimal number: `1.0`"},
      {"3", " 1", "TEST_SHARD_INDEX is not a decimal number: ` 1`"},
      {"+3", "1", "TEST_TOTAL_SHARDS is not a decimal number: `+3`"},
      {"3", "3", "TEST_SHARD_INDEX (3) is not below TEST_TOTAL_SHARDS (3)"},
      {"0", "0", "TEST_SHARD_INDEX (0) is not below TEST_TOTAL_SHARDS (0)"},
  };
  for (const auto& c : cases) {
    const auto read = read_test_environment(
        lookup_in({{"TEST_TOTAL_SHARDS", c.total}, {"TEST_SHARD_INDEX", c.index}}));
    ASSERT_FALSE(read) << c.total << " " << c.index;
    EXPECT_EQ(read.error(), c.error);
  }
}

// Every check lands in exactly one shard, in the selection's order.
TEST(TestEnvironment, ShardsPartitionTheSelection) {
  std::vector<CheckDescriptor> selected(7);
  // Each name is the check's position, so a check found in a shard can be traced back to its place
  // in the selection.
  for (std::size_t i = 0; i < selected.size(); ++i) selected[i].name = std::to_string(i);
  // With seven checks in nine shards, the last shard gets nothing, which is a valid result and not
  // an error.
  EXPECT_TRUE(shard_of(selected, Shard{9, 8}).empty());
  for (std::size_t total = 1; total <= 8; ++total) {
    std::vector<int> seen(selected.size(), 0);
    for (std::size_t index = 0; index < total; ++index) {
      std::size_t previous = 0;
      bool first = true;
      for (const CheckDescriptor& check : shard_of(selected, Shard{total, index})) {
        const std::size_t at = std::stoul(check.name);
        // Checks are dealt out in turn: with a total of 3, shard 1 holds positions 1 and 4.
        EXPECT_EQ(at % total, index);
        // The flag is needed because position 0 is not greater than the initial previous value of
        // 0.
        EXPECT_TRUE(first || at > previous);
        previous = at;
        first = false;
        ++seen[at];
      }
    }
    for (const int count : seen) EXPECT_EQ(count, 1) << total;
  }
}

}  // namespace
}  // namespace checkrun
