// The console run: launching checks on workers, receiving their results, reporting and counting.
#ifndef RUNNER_RUN_SCHEDULE_HPP
#define RUNNER_RUN_SCHEDULE_HPP

#include <checkrun/checkrun.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "runner/base/io_error.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/report_writer.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/run/harness_presets.hpp"
#include "runner/run/log_file.hpp"

namespace checkrun {

/// The message of a check that passed but whose thread failed afterwards.
inline constexpr std::string_view AFTER_SUCCESS_MESSAGE =
    "check thread failed after reporting success";

/// What running one check needs; copied into its worker.
struct CheckRunSettings {
  bool capture = true;                      ///< divert the check's printing into a buffer
  std::optional<TimeOptions> time_options;  ///< time reporting is on when present
};

/// How the checks of a run are scheduled.
struct ScheduleSettings {
  std::size_t threads = 1;   ///< N: at most this many checks in flight; 1 runs them one by one
  HarnessPresets presets{};  ///< the long-running period and the thread-creation test hook
};

/// Runs one check on the calling thread: captures its printing, times it when asked, contains
/// any failure it raises and classifies the outcome. Never throws. A failure other than a tripped
/// assertion (any other exception) gets a failure text at the check's own source position.
CompletedCheck run_check(std::uint64_t id, const CheckDescriptor& check,
                         const CheckRunSettings& settings);

/// Counts one handled result: the counter of its outcome, and the result itself appended to the
/// tally's results.
void count_result(RunTally& tally, CompletedCheck result);

/// The console run once the writer and the log file exist: selects the checks, reports the run
/// start, runs them (up to N at once, with the long-running warning when N is more than 1),
/// writes a log line and reports each result, and reports the run finish. Returns the
/// writer's success flag (true exactly when no check failed), or the first I/O error of the
/// writer or the log file, which stops the run at once. With --fail-fast the run stops after the
/// first failed result; checks still running are left running and never reported. The same
/// holds after a check crashed (once the runner's main routine guards against crashes): the
/// crashed check is reported as failed with a message naming the signal, and the run ends.
/// Runs on the main thread; `writer` and `log` are used from it only.
std::expected<bool, IoError> run_console(const RunnerOptions& options,
                                         std::span<const CheckDescriptor> registry,
                                         ReportWriter& writer, LogFile* log,
                                         const ScheduleSettings& schedule);

}  // namespace checkrun

#endif
