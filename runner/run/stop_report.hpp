// The report of a run that stopped short: the crashes, the interrupt, the checks that did not run.
#ifndef RUNNER_RUN_STOP_REPORT_HPP
#define RUNNER_RUN_STOP_REPORT_HPP

#include <cstddef>
#include <span>

#include "runner/base/io_error.hpp"
#include "runner/run/execution.hpp"
#include "runner/run/result_handler.hpp"
#include "runner/run/running_checks.hpp"
#include "runner/worker/crash_guard.hpp"

namespace checkrun {

/// The checks of a run that stopped short (a crash, an interrupt), on the main thread: `pending`
/// is the run's checks in run order, of which those before `next` were launched.
class StopReport {
 public:
  StopReport(std::span<const PendingCheck> pending, ResultHandler& results, RunningChecks& running,
             std::size_t next)
      : pending_(pending), results_(results), running_(running), next_(next) {}

  /// Reports every crash recorded, in the order they were recorded, each crashed check once;
  /// then the note on the checks that did not run. Crashes that come while this report is
  /// written are reported too, and so are those that come just after (a short wait catches the
  /// crashes of checks that fail together).
  IoResult crashes();

  /// Reports the checks still running as failed by the interrupt `signal`, in run order, each
  /// with its current stack on standard error while backtraces are on; then the note on the
  /// checks never started.
  IoResult interrupt(int signal);

 private:
  IoResult crash_one(const CrashRecord& crash);
  void write_not_run_note();

  std::span<const PendingCheck> pending_;
  ResultHandler& results_;
  RunningChecks& running_;
  std::size_t next_;
};

}  // namespace checkrun

#endif
