// The time limits that apply to a check of a given kind.
#ifndef RUNNER_REPORT_TIME_LIMITS_HPP
#define RUNNER_REPORT_TIME_LIMITS_HPP

#include <checkrun/checkrun.hpp>

#include "runner/cli/options.hpp"

namespace checkrun {

/// The limits of a kind; the unknown kind always has 60 s and 120 s.
TimeLimits limits_for(const TimeOptions& options, CheckKind kind);

}  // namespace checkrun

#endif
