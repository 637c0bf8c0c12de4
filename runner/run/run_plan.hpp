// The plan of a run or a listing: which checks take part, in which order. Pure.
#ifndef RUNNER_RUN_RUN_PLAN_HPP
#define RUNNER_RUN_RUN_PLAN_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/cli/options.hpp"
#include "runner/run/test_environment.hpp"

namespace checkrun {

/// What a plan takes beyond the options: the shard of the build system and the shuffle's seed.
struct PlanSettings {
  std::optional<Shard> shard{};         ///< only this shard of the selected checks takes part
  std::optional<std::uint64_t> seed{};  ///< the shuffle's seed; none keeps the selected order
};

/// The checks of a run and their order.
struct RunPlan {
  /// The selected checks of the shard, in the selected order: a check's place here is its id.
  /// The bench flag is cleared unless benchmarks run.
  std::vector<CheckDescriptor> checks;
  /// The run order: places in `checks`, shuffled by the seed when there is one.
  std::vector<std::size_t> order;
  /// The registry's checks that take no part: not selected, or of another shard.
  std::uint64_t filtered_out = 0;
};

/// Selects the checks of `registry` (select_checks), keeps those of the shard, clears the bench
/// flag when benchmarks do not run, and orders them (shuffled_order with the seed).
RunPlan plan_run(const RunnerOptions& options, std::span<const CheckDescriptor> registry,
                 const PlanSettings& settings);
/// The same plan, the selected checks' descriptors moved out of `registry` instead of copied;
/// `registry` is left empty.
RunPlan plan_run(const RunnerOptions& options, std::vector<CheckDescriptor>&& registry,
                 const PlanSettings& settings);

}  // namespace checkrun

#endif
