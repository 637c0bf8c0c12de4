// Running one check and classifying its outcome: the work a worker does for a check.
#ifndef RUNNER_RUN_EXECUTION_HPP
#define RUNNER_RUN_EXECUTION_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/capture.hpp"
#include "runner/check/check_outcome.hpp"
#include "runner/check/check_time.hpp"
#include "runner/worker/result_channel.hpp"

namespace checkrun {

/// What running one check needs; copied into its worker.
struct CheckRunSettings {
  bool capture = true;                      ///< divert the check's printing into a buffer
  std::optional<TimeOptions> time_options;  ///< time reporting is on when present
};

/// How a check's run ended, the steps of every thread of it counted: it returned, a step failed
/// (or it threw), or it was skipped (checkrun::skip).
enum class CheckEnd { Returned, Failed, Skipped };

/// The outcome of a check that ended as `end` after running for `time`: a skipped check is
/// ignored with `skip_reason`; a plain check passes by returning, a should-fail check by
/// failing; with --ensure-time a pass that took its kind's critical time or longer becomes
/// TimeLimitExceeded.
CheckOutcome classify(const CheckDescriptor& check, CheckEnd end, std::string skip_reason,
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

/// A check waiting to be launched, with its id: its place in the selected order, before any
/// shuffle.
struct PendingCheck {
  std::uint64_t id = 0;
  CheckDescriptor check;
  /// Set by the check's worker before it sends the result (the channel orders the two): whether
  /// the worker still has exit work to run, which can turn the result into a failure.
  bool exit_work_left = false;
};

/// The checks of a run in launch order. Workers share it, each reading only its own entry, so
/// that no worker copies its descriptor; after a fail-fast stop they may outlive the schedule.
using PendingList = std::shared_ptr<std::vector<PendingCheck>>;

/// What a worker does for the check `own`, on the worker: runs it with its printing going to
/// `buffer`, notes whether the worker has exit work left and sends the result into `channel`.
/// The buffer goes with the check: once the result is sent, the worker holds none of it. The
/// worker's own side (its signal stack, its name, its exit work, its end) is the worker's.
void run_on_worker(PendingCheck& own, const CheckRunSettings& settings, CaptureTarget buffer,
                   ResultChannel& channel);

/// What the calling thread does for the check `own` when no worker could be started for it:
/// runs it, sends the result into `channel`, then runs the exit work the check left on this
/// thread. Nothing is joined for a check run here, so a failure of that work changes nothing.
void run_in_place(const PendingCheck& own, const CheckRunSettings& settings,
                  const CaptureTarget& buffer, ResultChannel& channel);

}  // namespace checkrun

#endif
