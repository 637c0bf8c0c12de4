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

namespace checkrun {

enum class ReportFormat { Pretty, Terse, Json, Junit };
enum class ColorChoice { Auto, Always, Never };
enum class IgnoredMode { No, Include, Only };

/// Warn and critical durations of one check kind; warn <= critical.
struct TimeLimits {
  std::chrono::nanoseconds warn{};
  std::chrono::nanoseconds critical{};
  bool operator==(const TimeLimits&) const = default;
};

/// Present when --report-time or --ensure-time is in force.
struct TimeOptions {
  bool ensure = false;
  TimeLimits unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  TimeLimits integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeLimits documentation{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};

  bool operator==(const TimeOptions&) const = default;
};

/// Whether the human-readable reports colour: never → no, always → yes, auto → exactly when
/// output is captured and standard output is a terminal. Pure.
bool use_color(ColorChoice choice, bool capture_on, bool stdout_is_tty);

struct RunnerOptions {
  bool list = false;
  std::vector<std::string> filters;  ///< free arguments, in order
  bool exact = false;
  bool exclude_should_fail = false;  ///< --exclude-expected-failures
  IgnoredMode ignored = IgnoredMode::No;
  bool run_checks = true;
  bool run_benches = false;
  std::optional<std::string> logfile;
  bool nocapture = false;
  ColorChoice color = ColorChoice::Auto;
  ReportFormat format = ReportFormat::Pretty;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<std::size_t> test_threads;  ///< at least 1 when present
  std::vector<std::string> skip;            ///< --skip values, in order
  std::optional<TimeOptions> time_options;
  bool fail_fast = false;
  bool show_output = false;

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
/// and the environment settings read at parse time. Pure: it writes nothing.
ParseOutcome parse_options(const std::vector<std::string>& args, const EnvLookup& env);

}  // namespace checkrun

#endif
