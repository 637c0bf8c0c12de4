// Planning a run: selection, shard, bench flag and order.
#include "runner/run/run_plan.hpp"

#include <numeric>
#include <utility>

#include "runner/run/selection.hpp"

namespace checkrun {

namespace {

// Both plan_run overloads select from the registry and pass the survivors here with the registry's
// original size. The shard is cut before the order is made, so the order holds places in the
// shard's own list.
RunPlan plan_selected(const RunnerOptions& options, std::vector<CheckDescriptor> selected,
                      std::size_t registry_size, const PlanSettings& settings) {
  RunPlan plan;
  plan.checks =
      settings.shard ? shard_of(std::move(selected), *settings.shard) : std::move(selected);
  if (!options.run_benches) {
    for (CheckDescriptor& check : plan.checks) check.bench = false;
  }
  // Counts both losses at once: of 10 registered checks, 6 selected and 3 kept by the shard, this
  // gives 7.
  plan.filtered_out = registry_size - plan.checks.size();
  if (settings.seed) {
    plan.order = shuffled_order(*settings.seed, plan.checks);
  } else {
    plan.order.resize(plan.checks.size());
    std::iota(plan.order.begin(), plan.order.end(), std::size_t{0});
  }
  return plan;
}

}  // namespace

RunPlan plan_run(const RunnerOptions& options, std::span<const CheckDescriptor> registry,
                 const PlanSettings& settings) {
  return plan_selected(options, select_checks(options, registry), registry.size(), settings);
}

RunPlan plan_run(const RunnerOptions& options, std::vector<CheckDescriptor>&& registry,
                 const PlanSettings& settings) {
  // Read before the move: within one call's arguments, size() could be evaluated after
  // select_checks had emptied the registry.
  const std::size_t registry_size = registry.size();
  return plan_selected(options, select_checks(options, std::move(registry)), registry_size,
                       settings);
}

}  // namespace checkrun
