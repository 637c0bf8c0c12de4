// The distribution summary of a list of counts.
#include "src/bin/scenery-bake/summary.hpp"

#include <algorithm>
#include <vector>

namespace scenery {

std::optional<DistributionSummary> distribution_summary(std::span<const std::uint64_t> values) {
  if (values.empty()) return std::nullopt;
  // Only the middle position needs its sorted value; selecting it is linear where a full sort
  // is n log n, and gives the same value. min, max, sum and nonzero come from one pass.
  std::vector<std::uint64_t> copy(values.begin(), values.end());
  const std::size_t middle = copy.size() / 2;
  std::nth_element(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(middle), copy.end());

  DistributionSummary out;
  out.median = copy[middle];
  out.min = copy.front();
  out.max = copy.front();
  for (const std::uint64_t v : copy) {
    out.min = std::min(out.min, v);
    out.max = std::max(out.max, v);
    out.sum += v;  // unsigned: wraps modulo 2^64, as intended
    out.nonzero += v != 0 ? 1u : 0u;
  }
  return out;
}

}  // namespace scenery
