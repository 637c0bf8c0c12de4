// Tests of check selection (filters, skips, exact, expected failures, ignored modes) and of
// the seeded shuffle over the sixteen names of the demo registry.
#include "runner/run/selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/support/demo_registry.hpp"

namespace checkrun {
namespace {

const std::vector<std::string> NAMES = testsupport::demo_names();

std::vector<CheckDescriptor> registry_of(const std::vector<std::string>& names) {
  std::vector<CheckDescriptor> checks;
  for (const std::string& name : names) {
    CheckDescriptor check;
    check.name = name;
    checks.push_back(check);
  }
  return checks;
}

const std::vector<CheckDescriptor> REGISTRY = registry_of(NAMES);

std::vector<std::string> names_of(const std::vector<CheckDescriptor>& checks) {
  std::vector<std::string> names;
  for (const CheckDescriptor& check : checks) names.push_back(check.name);
  return names;
}

// Registry positions, counted from 1 as in the registry table.
std::vector<std::string> rows(std::initializer_list<std::size_t> positions) {
  std::vector<std::string> names;
  for (const std::size_t p : positions) names.push_back(NAMES[p - 1]);
  return names;
}

struct SelectCase {
  std::string label;
  RunnerOptions options;
  std::vector<std::string> want;
};

RunnerOptions with(std::vector<std::string> filters, std::vector<std::string> skip = {},
                   bool exact = false, IgnoredMode ignored = IgnoredMode::No) {
  RunnerOptions options;
  options.filters = std::move(filters);
  options.skip = std::move(skip);
  options.exact = exact;
  options.ignored = ignored;
  return options;
}

// Selection over the demo registry keeps registry order; the filtered-out count is
// registered minus selected.
TEST(SelectChecks, FiltersTheRegistry) {
  const SelectCase cases[] = {
      {"no filter, no skip: everything", with({}), NAMES},
      {"substring filter", with({"read_zone"}), rows({13, 14, 15})},
      {"two filters: the union, each once, in registry order", with({"tally", "word32"}),
       rows({2, 3, 4, 11, 12})},
      {"overlapping filters select a check once", with({"word", "32", "word32"}), rows({11, 12})},
      {"exact filter equals a full name",
       with({"demo::echo_read_word32_rejects_decimal"}, {}, true), rows({12})},
      {"exact filter that is only a part of names", with({"read_word"}, {}, true), {}},
      {"the module prefix is part of the name", with({"o::alpha"}), rows({1})},
      {"matching is case-sensitive", with({"WORD"}), {}},
      {"skip without filter", with({}, {"delta"}),
       rows({1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16})},
      {"skip drops what the filter kept", with({"delta"}, {"delta"}), {}},
      {"several skips", with({"read"}, {"word", "single"}), rows({1, 13, 15})},
      {"exact skip must equal a full name", with({}, {"delta"}, true), NAMES},
      {"exact skip of a full name", with({}, {"demo::echo_read_zone_single"}, true),
       rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16})},
      {"an empty filter selects everything", with({""}), NAMES},
      {"an empty exact filter selects nothing", with({""}, {}, true), {}},
      {"an empty skip drops everything", with({}, {""}), {}},
      {"filters that match nothing", with({"no_such_check"}), {}},
      {"--ignored: nothing is marked ignored here", with({}, {}, false, IgnoredMode::Only), {}},
      {"--include-ignored: the same sixteen", with({}, {}, false, IgnoredMode::Include), NAMES},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(names_of(select_checks(c.options, REGISTRY)), c.want);
    // Made in a registry of its own, the same checks, kept in that registry's block.
    std::vector<CheckDescriptor> own = REGISTRY;
    const CheckDescriptor* const block = own.data();
    const std::vector<CheckDescriptor> picked = select_checks(c.options, std::move(own));
    EXPECT_EQ(names_of(picked), c.want);
    EXPECT_EQ(picked.data(), block);
  }
  EXPECT_EQ(REGISTRY.size() - select_checks(with({"read_zone"}), REGISTRY).size(), 13u);
  EXPECT_EQ(REGISTRY.size() - select_checks(with({"delta"}, {"delta"}), REGISTRY).size(), 16u);
}

// A registry that uses the flags the real one leaves unset: expected failures and ignored
// checks, in between plain ones.
std::vector<CheckDescriptor> flagged_registry() {
  std::vector<CheckDescriptor> checks = registry_of({"m::a", "m::b", "m::c", "m::d", "m::e"});
  checks[1].ignore = true;
  checks[1].ignore_message = "slow";
  checks[2].should_fail = ShouldFail::Yes;
  checks[3].should_fail = ShouldFail::YesWithMessage;
  checks[3].should_fail_message = "boom";
  checks[4].ignore = true;
  return checks;
}

// The exclusion drops both expected-failure settings; the ignored modes keep, clear or pick the
// ignore flags; each step keeps the order of what remains.
TEST(SelectChecks, AppliesExclusionAndIgnoredModes) {
  const std::vector<CheckDescriptor> registry = flagged_registry();

  RunnerOptions exclude;
  exclude.exclude_should_fail = true;
  EXPECT_EQ(names_of(select_checks(exclude, registry)),
            (std::vector<std::string>{"m::a", "m::b", "m::e"}));

  const std::vector<CheckDescriptor> unchanged = select_checks(RunnerOptions{}, registry);
  EXPECT_EQ(unchanged, registry);

  const std::vector<CheckDescriptor> included =
      select_checks(with({}, {}, false, IgnoredMode::Include), registry);
  ASSERT_EQ(names_of(included), names_of(registry));
  for (std::size_t i = 0; i < included.size(); ++i) {
    SCOPED_TRACE(included[i].name);
    EXPECT_FALSE(included[i].ignore);
    CheckDescriptor original = registry[i];
    original.ignore = false;
    EXPECT_EQ(included[i], original);  // nothing else changes, the ignore message included
  }

  std::vector<CheckDescriptor> own = registry;
  EXPECT_EQ(select_checks(with({}, {}, false, IgnoredMode::Include), std::move(own)), included);

  RunnerOptions only = with({"m::"}, {"e"}, false, IgnoredMode::Only);
  const std::vector<CheckDescriptor> picked = select_checks(only, registry);
  ASSERT_EQ(names_of(picked), (std::vector<std::string>{"m::b"}));
  EXPECT_FALSE(picked[0].ignore);
  EXPECT_EQ(picked[0].ignore_message, "slow");

  only.exclude_should_fail = true;
  only.skip.clear();
  EXPECT_EQ(names_of(select_checks(only, registry)), (std::vector<std::string>{"m::b", "m::e"}));
}

std::vector<std::string> shuffled(std::uint64_t seed, const std::vector<std::string>& names) {
  std::vector<std::string> order;
  for (const std::size_t place : shuffled_order(seed, registry_of(names)))
    order.push_back(names.at(place));
  return order;
}

// Pinned orders of the sixteen names, so that any change to the hash, the framing of the names
// or the exchange loop shows up here. Recorded from this implementation, whose hash is checked
// against the published vectors in siphash_test.cpp.
// Checks with tags beside one without: `@tag` filters and skips pick by carrying the tag, a
// whole word, with or without --exact; other patterns still match names.
TEST(SelectChecks, PicksByTags) {
  std::vector<CheckDescriptor> registry =
      registry_of({"m::parse_slow", "m::fetch", "m::parse", "m::both", "m::@slow"});
  registry[0].tags = {"slow"};
  registry[1].tags = {"net"};
  registry[3].tags = {"net", "slow"};
  using Names = std::vector<std::string>;
  const SelectCase cases[] = {
      {"a tag filter", with({"@slow"}), Names{"m::parse_slow", "m::both"}},
      {"a tag filter and a name filter: the union", with({"@slow", "parse"}),
       Names{"m::parse_slow", "m::parse", "m::both"}},
      {"two tag filters", with({"@net", "@slow"}), Names{"m::parse_slow", "m::fetch", "m::both"}},
      {"a tag is matched whole, not as a part", with({"@slo"}), Names{}},
      {"tags are case-sensitive", with({"@SLOW"}), Names{}},
      {"a tag filter never matches a name that holds it", with({"@slow"}),
       Names{"m::parse_slow", "m::both"}},
      {"a bare @ names no tag", with({"@"}), Names{}},
      {"--exact leaves tag filters as they are", with({"@slow"}, {}, true),
       Names{"m::parse_slow", "m::both"}},
      {"--exact with a tag filter and a full name", with({"@net", "m::parse"}, {}, true),
       Names{"m::fetch", "m::parse", "m::both"}},
      {"a tag skip", with({}, {"@net"}), Names{"m::parse_slow", "m::parse", "m::@slow"}},
      {"a tag skip drops what a tag filter kept", with({"@slow"}, {"@net"}),
       Names{"m::parse_slow"}},
      {"a tag skip with --exact", with({"m::parse_slow", "m::parse"}, {"@slow"}, true),
       Names{"m::parse"}},
      {"a name skip beside a tag filter", with({"@slow"}, {"both"}), Names{"m::parse_slow"}},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(names_of(select_checks(c.options, registry)), c.want);
  }
  const std::vector<CheckDescriptor> kept = select_checks(with({"@net"}), registry);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1], registry[3]);  // the tags travel with the check
}

TEST(ShuffleChecks, GivesThePinnedOrders) {
  struct Pinned {
    std::uint64_t seed;
    std::vector<std::size_t> order;  // registry positions, from 1
  };
  const Pinned pinned[] = {
      {0, {9, 13, 12, 14, 10, 5, 3, 6, 7, 1, 4, 16, 11, 2, 15, 8}},
      {1, {14, 1, 10, 7, 8, 3, 6, 16, 11, 4, 5, 12, 13, 2, 15, 9}},
      {42, {16, 1, 15, 6, 7, 2, 4, 13, 14, 12, 8, 5, 3, 10, 11, 9}},
      {0xFFFFFFFFFFFFFFFFULL, {4, 12, 14, 5, 1, 2, 10, 15, 6, 16, 11, 3, 9, 13, 7, 8}},
  };
  for (const Pinned& p : pinned) {
    SCOPED_TRACE(p.seed);
    std::vector<std::size_t> want;
    for (const std::size_t position : p.order) want.push_back(position - 1);
    EXPECT_EQ(shuffled_order(p.seed, REGISTRY), want);
  }
}

// The same seed over the same selection always gives the same order; the result is a
// permutation; different seeds give different orders.
TEST(ShuffleChecks, IsADeterministicPermutation) {
  std::set<std::vector<std::string>> orders;
  for (std::uint64_t seed = 0; seed < 32; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<std::string> order = shuffled(seed, NAMES);
    EXPECT_EQ(shuffled(seed, NAMES), order);
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, NAMES);
    orders.insert(order);
  }
  EXPECT_EQ(orders.size(), 32u);
}

// Only the names count: other fields do not change the order. Equal names are told apart by
// their places alone, so two registries that differ only in the order of equal names give the
// same order of places.
TEST(ShuffleChecks, DependsOnlyOnTheNames) {
  std::vector<CheckDescriptor> checks = registry_of(NAMES);
  for (std::size_t i = 0; i < checks.size(); ++i) {
    checks[i].start_line = i + 1;
    checks[i].ignore = i % 2 == 0;
  }
  EXPECT_EQ(shuffled_order(7, checks), shuffled_order(7, REGISTRY));
  std::vector<CheckDescriptor> twins = registry_of({"t::a", "t::same", "t::b", "t::same", "t::c"});
  twins[1].start_line = 1;
  twins[3].start_line = 2;
  const std::vector<std::size_t> order = shuffled_order(3, twins);
  std::swap(twins[1], twins[3]);
  EXPECT_EQ(shuffled_order(3, twins), order);
}

// A single check stays in place and an empty selection is left alone, for any seed.
TEST(ShuffleChecks, LeavesTinySelectionsAlone) {
  for (const std::uint64_t seed : {0ULL, 1ULL, 0xFFFFFFFFFFFFFFFFULL}) {
    EXPECT_EQ(shuffled(seed, {NAMES[4]}), (std::vector<std::string>{NAMES[4]}));
    EXPECT_EQ(shuffled(seed, {}), std::vector<std::string>{});
  }
}

// The permutation is computed over the selected names only: a smaller selection is not the
// full shuffled order with the other checks taken out.
TEST(ShuffleChecks, DependsOnTheSelection) {
  const std::vector<std::string> read_checks = rows({11, 12, 13, 14, 15});
  std::size_t differing = 0;
  for (std::uint64_t seed = 0; seed < 32; ++seed) {
    std::vector<std::string> restricted;
    for (const std::string& name : shuffled(seed, NAMES)) {
      if (std::find(read_checks.begin(), read_checks.end(), name) != read_checks.end()) {
        restricted.push_back(name);
      }
    }
    if (shuffled(seed, read_checks) != restricted) ++differing;
  }
  EXPECT_GT(differing, 0u);
}

}  // namespace
}  // namespace checkrun
