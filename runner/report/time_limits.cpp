/*
 * Maps a check's kind to its configured limits, with one fixed pair as the fallback.
 */
#include "runner/report/time_limits.hpp"

#include <chrono>

namespace checkrun {

TimeLimits limits_for(const TimeOptions& options, CheckKind kind) {
  switch (kind) {
    case CheckKind::Unit: return options.unit;
    case CheckKind::Integration: return options.integration;
    case CheckKind::Documentation: return options.documentation;
    // Shares the final return with any value outside the enumerators.
    case CheckKind::Unknown: break;
  }
  return TimeLimits{std::chrono::seconds(60), std::chrono::seconds(120)};
}

}  // namespace checkrun
