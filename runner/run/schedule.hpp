// The console run: launching checks on workers, receiving their results, reporting and counting.
#ifndef RUNNER_RUN_SCHEDULE_HPP
#define RUNNER_RUN_SCHEDULE_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/base/io_error.hpp"
#include "runner/check/failure.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/report_writer.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/run/execution.hpp"
#include "runner/run/harness_presets.hpp"
#include "runner/run/log_file.hpp"
#include "runner/run/test_environment.hpp"

namespace checkrun {

/// How the checks of a run are scheduled.
struct ScheduleSettings {
  std::size_t threads = 1;   ///< N: at most this many checks in flight; 1 runs them one by one
  HarnessPresets presets{};  ///< the long-running period and the thread-creation test hook
  /// Only this shard of the selected checks runs; the others count as filtered out.
  std::optional<Shard> shard{};
};

/// Why a run stopped short: an I/O error of the writer or the log file, or a failure of the
/// runner itself, which the main routine ends the process with.
using RunError = std::variant<IoError, RunnerFailure>;

/// The console run once the writer and the log file exist: selects the checks, reports the run
/// start, runs them (up to N at once, with the long-running warning when N is more than 1),
/// writes a log line and reports each result, and reports the run finish. Returns the
/// writer's success flag (true exactly when no check failed), or the first I/O error of the
/// writer or the log file, which stops the run at once, or a failure of the runner itself (a
/// worker that cannot be started, a clock before 1970), which stops it too. With --fail-fast the
/// run stops after the first failed result; checks still running are left running and never
/// reported. The same holds after a check crashed (once the runner's main routine guards against
/// crashes): every crashed check is reported as failed with a message naming its signal, and the
/// run ends. After an interrupt (SIGINT, SIGTERM, SIGHUP) the checks still running are reported
/// as failed by it and the run ends; checks never started are left out of the counts in both
/// cases and named on standard error. With a shard in `schedule`, only that shard of the selected
/// checks runs. Runs on the main thread; `writer` and `log` are used from it only.
std::expected<bool, RunError> run_console(const RunnerOptions& options,
                                          std::span<const CheckDescriptor> registry,
                                          ReportWriter& writer, LogFile* log,
                                          const ScheduleSettings& schedule);
/// The same run, the selected checks' descriptors moved out of `registry` instead of copied.
std::expected<bool, RunError> run_console(const RunnerOptions& options,
                                          std::vector<CheckDescriptor>&& registry,
                                          ReportWriter& writer, LogFile* log,
                                          const ScheduleSettings& schedule);

}  // namespace checkrun

#endif
