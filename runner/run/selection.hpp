// Which registered checks take part in a run or a listing, and in which order.
#ifndef RUNNER_RUN_SELECTION_HPP
#define RUNNER_RUN_SELECTION_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/cli/options.hpp"

namespace checkrun {

/// Filters, skip patterns, the expected-failure exclusion and the ignored mode, in that order,
/// each keeping the relative order of what remains. Pure.
std::vector<CheckDescriptor> select_checks(const RunnerOptions& options,
                                           std::span<const CheckDescriptor> registry);
/// The same selection, made in `registry`'s own block; `registry` is left empty.
std::vector<CheckDescriptor> select_checks(const RunnerOptions& options,
                                           std::vector<CheckDescriptor>&& registry);

/// The order of `checks` shuffled by the seed and their names (SipHash-1-3 with a zero key), as
/// their places: the check at place `order[k]` comes k-th. Pure.
std::vector<std::size_t> shuffled_order(std::uint64_t seed,
                                        std::span<const CheckDescriptor> checks);

}  // namespace checkrun

#endif
