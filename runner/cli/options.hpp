// The runner's settings, parsed once from the command line and the environment.
#ifndef RUNNER_CLI_OPTIONS_HPP
#define RUNNER_CLI_OPTIONS_HPP

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runner/base/environment.hpp"
#include "runner/base/settings.hpp"
#include "runner/check/check_time.hpp"
#include "runner/report/report_format.hpp"
#include "runner/terminal/color_choice.hpp"

namespace checkrun {

enum class IgnoredMode { No, Include, Only };

struct RunnerOptions {
  bool list = false;                 ///< --list: list the selected checks instead of running
  std::vector<std::string> filters;  ///< free arguments, in order; a check runs when it matches one
  bool exact = false;                ///< --exact: filters and skips must equal the whole name
  bool exclude_should_fail = false;  ///< --exclude-expected-failures
  IgnoredMode ignored = IgnoredMode::No;  ///< --ignored or --include-ignored
  bool run_checks = true;    ///< false with --bench alone: the checks are then reported ignored
  bool run_benches = false;  ///< --bench: checks marked as benchmarks run as benchmarks
  std::optional<std::string> logfile;  ///< --logfile: one line per result also goes there
  bool nocapture = false;  ///< --no-capture or CHECKRUN_CHECK_NOCAPTURE: output is not captured
  ColorChoice color = ColorChoice::Auto;       ///< --color
  ReportFormat format = ReportFormat::Pretty;  ///< --format, -q
  bool shuffle = false;  ///< --shuffle or CHECKRUN_CHECK_SHUFFLE: run in a random order
  std::optional<std::uint64_t> shuffle_seed;  ///< --shuffle-seed or CHECKRUN_CHECK_SHUFFLE_SEED
  std::optional<std::size_t> test_threads;    ///< --test-threads; at least 1 when present
  std::vector<std::string> skip;              ///< --skip values, in order
  std::optional<TimeOptions> time_options;    ///< --report-time, --ensure-time and the limits
  bool fail_fast = false;    ///< --fail-fast: stop launching checks after the first failure
  bool show_output = false;  ///< --show-output: show what passed checks printed too

  bool operator==(const RunnerOptions&) const = default;
};

/// The help text was asked for; `text` is the whole help text, ready to be written.
struct HelpRequested {
  std::string text;
  bool operator==(const HelpRequested&) const = default;
};
/// A bad command line: "error: " and the message go to standard error, status 101.
struct OptionError {
  std::string message;
  bool operator==(const OptionError&) const = default;
};
/// A bad environment value: the runner fails on the main thread with this message, status 101.
struct SettingFailure {
  std::string message;
  bool operator==(const SettingFailure&) const = default;
};
using ParseOutcome = std::variant<RunnerOptions, HelpRequested, OptionError, SettingFailure>;

/// Parses the process arguments (program name first; an empty list shows "..." as the name)
/// with the settings that bear on them (the gate, capture, shuffle and time limits); a bad value
/// of a setting counts only where the arguments make it count. Pure: it writes nothing.
ParseOutcome parse_options(const std::vector<std::string>& args, const Settings& settings);

/// As above, with the settings read from `env` (values as bytes).
ParseOutcome parse_options(const std::vector<std::string>& args, const EnvLookup& env);

}  // namespace checkrun

#endif
