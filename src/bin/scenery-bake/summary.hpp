// A five-number summary of how a list of counts is spread.
#ifndef SRC_BIN_SCENERY_BAKE_SUMMARY_HPP
#define SRC_BIN_SCENERY_BAKE_SUMMARY_HPP

#include <cstdint>
#include <optional>
#include <span>

namespace scenery {

struct DistributionSummary {
  std::uint64_t min = 0;
  std::uint64_t median = 0;  ///< the value at position n / 2 of the ascending order (upper middle)
  std::uint64_t max = 0;
  std::uint64_t sum = 0;  ///< modulo 2^64: overflow wraps and is not reported
  std::uint64_t nonzero = 0;

  bool operator==(const DistributionSummary&) const = default;
};

/// The summary of `values`, or nothing for an empty list. Works on one temporary copy (the
/// input is only read); unsigned order. Pure, thread-safe, cannot fail.
[[nodiscard]] std::optional<DistributionSummary> distribution_summary(
    std::span<const std::uint64_t> values);

}  // namespace scenery

#endif
