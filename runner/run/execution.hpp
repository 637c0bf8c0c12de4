// Running one check on the calling thread and classifying its outcome.
#ifndef RUNNER_RUN_EXECUTION_HPP
#define RUNNER_RUN_EXECUTION_HPP

#include <cstdint>
#include <optional>

#include "checkrun/checkrun.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/check_outcome.hpp"
#include "runner/check/check_time.hpp"

namespace checkrun {

/// What running one check needs; copied into its worker.
struct CheckRunSettings {
  bool capture = true;                      ///< divert the check's printing into a buffer
  std::optional<TimeOptions> time_options;  ///< time reporting is on when present
};

/// The outcome of a check that `returned` (or failed) after running for `time`: a plain check
/// passes by returning, a should-fail check by failing; with --ensure-time a pass that took its
/// kind's critical time or longer becomes TimeLimitExceeded.
CheckOutcome classify(const CheckDescriptor& check, bool returned,
                      const std::optional<CheckTime>& time,
                      const std::optional<TimeOptions>& time_options);

/// Runs one check on the calling thread: captures its printing, times it when asked, contains
/// any failure it raises and classifies the outcome. Never throws. A failure other than a tripped
/// assertion (any other exception) gets a failure text at the check's own source position. The
/// result points to `check`, which must outlive it. With capture, the check's printing goes to
/// `buffer` when one is given (so that the caller can read what a check that never ends has
/// printed so far), else to a buffer of its own.
CompletedCheck run_check(std::uint64_t id, const CheckDescriptor& check,
                         const CheckRunSettings& settings, CaptureTarget buffer = nullptr);

}  // namespace checkrun

#endif
