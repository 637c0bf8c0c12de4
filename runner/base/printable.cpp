// The printable-character decision: a binary search in the generated table.
#include "runner/base/printable.hpp"

#include <algorithm>

namespace checkrun {

bool is_printable(char32_t c) {
  if (c > 0x10FFFF) return false;
  const auto ranges = non_printable_ranges();
  // The first range that ends at or after c; c is not printable when that range holds it.
  const auto it = std::lower_bound(ranges.begin(), ranges.end(), c,
                                   [](const CodePointRange& r, char32_t v) { return r.last < v; });
  return it == ranges.end() || c < it->first;
}

}  // namespace checkrun
