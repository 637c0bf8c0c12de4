// Tests of a run's plan: selection, shard, bench flag, filtered-out count and order, over the
// sixteen names of the demo registry.
#include "runner/run/run_plan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/demo_registry.hpp"

namespace checkrun {
namespace {

std::vector<CheckDescriptor> demo_registry() {
  std::vector<CheckDescriptor> checks;
  for (const std::string& name : testsupport::demo_names()) {
    CheckDescriptor check;
    check.name = name;
    check.start_line = checks.size() + 1;  // its registry position, from 1
    check.bench = checks.size() % 4 == 0;
    checks.push_back(check);
  }
  return checks;
}

// The registry positions (from 1) of the plan's checks in run order.
std::vector<std::size_t> run_order(const RunPlan& plan) {
  std::vector<std::size_t> positions;
  for (const std::size_t place : plan.order) positions.push_back(plan.checks.at(place).start_line);
  return positions;
}

RunnerOptions filtered(std::vector<std::string> filters, bool run_benches = false) {
  RunnerOptions options;
  options.filters = std::move(filters);
  options.run_benches = run_benches;
  return options;
}

// Each case names the checks in run order by registry position; the shard picks by position in
// the selection, and the shuffle orders the shard's checks, not the whole selection.
TEST(PlanRun, SelectsShardsAndOrders) {
  const struct {
    const char* label;
    RunnerOptions options;
    PlanSettings settings;
    std::vector<std::size_t> order;
    std::uint64_t filtered_out;
  } cases[] = {
      {"everything in registry order",
       {},
       {},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       0},
      {"a filter", filtered({"tally"}), {}, {2, 3, 4}, 13},
      {"a shard of everything", {}, {Shard{3, 1}, {}}, {2, 5, 8, 11, 14}, 11},
      {"a shard of the selection", filtered({"read"}), {Shard{2, 0}, {}}, {1, 12, 14}, 13},
      {"a shard beyond the selection", filtered({"tally"}), {Shard{4, 3}, {}}, {}, 16},
      {"a seed", {}, {{}, 42}, {16, 1, 15, 6, 7, 2, 4, 13, 14, 12, 8, 5, 3, 10, 11, 9}, 0},
      {"a seed over one check", filtered({"alpha"}), {{}, 42}, {1}, 15},
      {"nothing selected, seeded", filtered({"nothing"}), {{}, 7}, {}, 16},
  };
  const std::vector<CheckDescriptor> registry = demo_registry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RunPlan plan = plan_run(c.options, registry, c.settings);
    EXPECT_EQ(run_order(plan), c.order);
    EXPECT_EQ(plan.filtered_out, c.filtered_out);
    // The checks stay in the selected order: ids follow it whatever the run order.
    for (std::size_t i = 1; i < plan.checks.size(); ++i)
      EXPECT_LT(plan.checks[i - 1].start_line, plan.checks[i].start_line);
  }
}

// The seed orders the shard's own checks: the same order as a registry of just those checks.
TEST(PlanRun, ShufflesTheShardAlone) {
  const std::vector<CheckDescriptor> registry = demo_registry();
  const RunPlan shard = plan_run({}, registry, {Shard{2, 1}, 5});
  std::vector<CheckDescriptor> alone;
  for (std::size_t i = 1; i < registry.size(); i += 2) alone.push_back(registry[i]);
  EXPECT_EQ(run_order(shard), run_order(plan_run({}, alone, {{}, 5})));
  EXPECT_NE(run_order(shard), run_order(plan_run({}, alone, {})));
}

// The bench flag stays only when benchmarks run.
TEST(PlanRun, ClearsTheBenchFlagUnlessBenchmarksRun) {
  const std::vector<CheckDescriptor> registry = demo_registry();
  for (const bool run_benches : {false, true}) {
    SCOPED_TRACE(run_benches);
    std::size_t benches = 0;
    for (const CheckDescriptor& check : plan_run(filtered({}, run_benches), registry, {}).checks)
      benches += check.bench ? 1 : 0;
    EXPECT_EQ(benches, run_benches ? 4u : 0u);
  }
}

// Planning out of the registry's own block gives the plan a copy gives, and leaves it empty.
TEST(PlanRun, MovedRegistryGivesTheSamePlan) {
  const std::vector<CheckDescriptor> registry = demo_registry();
  const RunnerOptions options = filtered({"read", "tally"}, true);
  const PlanSettings settings{Shard{2, 0}, 9};
  const RunPlan copied = plan_run(options, registry, settings);
  std::vector<CheckDescriptor> own = registry;
  const RunPlan moved = plan_run(options, std::move(own), settings);
  EXPECT_EQ(moved.checks, copied.checks);
  EXPECT_EQ(moved.order, copied.order);
  EXPECT_EQ(moved.filtered_out, copied.filtered_out);
  EXPECT_TRUE(own.empty());  // NOLINT(bugprone-use-after-move): the block went to the plan
}

}  // namespace
}  // namespace checkrun
