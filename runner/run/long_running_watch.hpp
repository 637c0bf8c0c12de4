// The long-running warnings of a run with several workers.
#ifndef RUNNER_RUN_LONG_RUNNING_WATCH_HPP
#define RUNNER_RUN_LONG_RUNNING_WATCH_HPP

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "lib/fd_io.hpp"
#include "runner/base/io_error.hpp"
#include "runner/check/outcome_text.hpp"
#include "runner/report/report_writer.hpp"
#include "runner/run/running_checks.hpp"

namespace checkrun {

/// The long-running warnings: one deadline per launched check, in launch order, each warned
/// about once when it passes while its check is still running. Off with a single worker.
class LongRunningWatch {
 public:
  using Clock = std::chrono::steady_clock;

  /// Watches at most `count` checks.
  LongRunningWatch(bool on, std::chrono::nanoseconds period, std::size_t count)
      : on_(on), period_(period) {
    if (on_) deadlines_.reserve(count);
  }

  /// The deadline of a check about to be launched, read before it is reported started.
  std::optional<Clock::time_point> deadline_from_now() const {
    if (!on_) return std::nullopt;
    return Clock::now() + period_;
  }

  /// Watches a launched check; `check` is read only while the check runs.
  void watch(std::uint64_t id, const CheckDescriptor& check,
             std::optional<Clock::time_point> deadline) {
    if (deadline) deadlines_.push_back(Deadline{id, &check, *deadline});
  }

  /// The earliest deadline still waiting, if any.
  std::optional<Clock::time_point> next() const {
    if (first_ == deadlines_.size()) return std::nullopt;
    return deadlines_[first_].at;
  }

  /// Warns about every check whose deadline has passed and that is still running; the
  /// deadlines of checks already handled are dropped without a word. While backtraces are on,
  /// the warned check's current stack follows on standard error.
  template <class FindRunning>
  IoResult warn_due(ReportWriter& writer, FindRunning find_running) {
    const Clock::time_point now = Clock::now();
    while (first_ != deadlines_.size() && deadlines_[first_].at <= now) {
      const Deadline due = deadlines_[first_++];
      const RunningCheck* const running = find_running(due.id);
      if (running == nullptr) continue;
      if (auto r = writer.check_running_long(*due.check); !r) return r;
      const std::string stack =
          running_stack_text(*running, "\ncheck " + running_long_text(due.check->name) + "\n");
      // Nothing is left to tell the user when standard error itself fails.
      if (!stack.empty()) (void)write_all(STDERR_FILENO, stack);
    }
    return {};
  }

 private:
  struct Deadline {
    std::uint64_t id;
    const CheckDescriptor* check;
    Clock::time_point at;
  };

  bool on_;
  std::chrono::nanoseconds period_;
  // In launch order, one block for the run; those before first_ are done with.
  std::vector<Deadline> deadlines_;
  std::size_t first_ = 0;
};

}  // namespace checkrun

#endif
