// Turning the arguments and the settings read at parse time into RunnerOptions.
#include "runner/cli/options.hpp"

#include <expected>
#include <limits>
#include <string_view>
#include <variant>

#include "lib/text.hpp"
#include "runner/cli/arg_syntax.hpp"
#include "runner/cli/option_table.hpp"

namespace checkrun {

namespace {

// Our durations count nanoseconds in 63 bits; millisecond settings beyond that (about 292
// years) are held at the largest duration instead of wrapping round.
std::chrono::nanoseconds from_millis(std::uint64_t millis) {
  constexpr auto MAX_MILLIS =
      static_cast<std::uint64_t>(std::chrono::nanoseconds::max().count() / 1'000'000);
  if (millis > MAX_MILLIS) return std::chrono::nanoseconds::max();
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(millis));
}

std::string gated(std::string_view item, std::string_view what) {
  return "the \"" + std::string(item) + "\" " + std::string(what) +
         " is only accepted on the development channel with -Z unstable-options";
}

// One duration variable: "WARN,CRITICAL" in milliseconds, split at the first comma.
std::expected<TimeLimits, std::string> read_time_limits(const Settings& settings, Setting setting,
                                                        TimeLimits defaults) {
  const std::string variable = settings.variable(setting);
  const std::optional<std::string>& value = settings[setting];
  if (!value) return defaults;
  const std::size_t comma = value->find(',');
  if (comma == std::string::npos) {
    return std::unexpected("Duration variable " + std::string(variable) +
                           " expected to have 2 numbers separated by comma, but got " + *value);
  }
  const std::string_view text = *value;
  std::uint64_t millis[2] = {};
  const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto number = parse_decimal_u64(parts[i]);
    if (!number) {
      return std::unexpected("Duration value in variable " + std::string(variable) +
                             " is expected to be a number, but got " + std::string(parts[i]));
    }
    millis[i] = *number;
  }
  // Compared before conversion, so that two settings beyond the largest duration still
  // compare as written.
  if (millis[0] > millis[1]) {
    return std::unexpected("Test execution warn time should be less or equal to the critical time");
  }
  return TimeLimits{from_millis(millis[0]), from_millis(millis[1])};
}

std::expected<TimeOptions, std::string> read_time_options(const Settings& settings, bool ensure) {
  TimeOptions time;
  time.ensure = ensure;
  auto unit = read_time_limits(settings, Setting::TimeUnit, time.unit);
  if (!unit) return std::unexpected(unit.error());
  auto integration = read_time_limits(settings, Setting::TimeIntegration, time.integration);
  if (!integration) return std::unexpected(integration.error());
  auto documentation = read_time_limits(settings, Setting::TimeDoc, time.documentation);
  if (!documentation) return std::unexpected(documentation.error());
  time.unit = *unit;
  time.integration = *integration;
  time.documentation = *documentation;
  return time;
}

// The single value of an option that may be given once; the scan has ruled out repeats.
const std::string* value_of(const ScannedArgs& scanned, OptionId id) {
  const std::vector<std::string>& values = scanned.values(id);
  return values.empty() ? nullptr : &values.front();
}

// Why parsing stops short of options: a bad command line or a bad environment value.
using ParseStop = std::variant<OptionError, SettingFailure>;
using StepResult = std::expected<void, ParseStop>;

// One step of interpretation: reads its part of the scanned arguments (and environment) into
// the options, given whether the unstable-options switch is on.
using Step = StepResult (*)(const ScannedArgs& given, const Settings& settings, bool unstable,
                            RunnerOptions& options);

// "-Z unstable-options": accepted only while the unstable-features variable is set; true when
// it is given.
std::expected<bool, OptionError> read_unstable_switch(const ScannedArgs& given,
                                                      const Settings& settings) {
  const std::string* z = value_of(given, OptionId::Unstable);
  if (z == nullptr) return false;
  if (!settings[Setting::Unstable]) {
    return std::unexpected(
        OptionError{"the option `Z` is only accepted on the development channel (set " +
                    settings.variable(Setting::Unstable) + " to enable it)"});
  }
  if (*z != "unstable-options") return std::unexpected(OptionError{"Unrecognized option to `Z`"});
  return true;
}

// The flags behind the unstable-options switch, checked in the order of the help text.
StepResult read_gated_flags(const ScannedArgs& given, const Settings& /*settings*/, bool unstable,
                            RunnerOptions& options) {
  constexpr OptionId GATED_FLAGS[] = {OptionId::ForceRunInProcess,
                                      OptionId::ExcludeExpectedFailures, OptionId::FailFast,
                                      OptionId::ReportTime, OptionId::EnsureTime};
  for (const OptionId flag : GATED_FLAGS) {
    if (given.has(flag) && !unstable) {
      return std::unexpected(OptionError{gated("--" + option_spec(flag).display_name(), "flag")});
    }
  }
  // --force-run-in-process only matters to a runner that starts a process per check, which
  // this one never does: past the gate it changes nothing.
  options.exclude_should_fail = given.has(OptionId::ExcludeExpectedFailures);
  options.fail_fast = given.has(OptionId::FailFast);
  return {};
}

// --report-time and --ensure-time, with the time limits of the environment.
StepResult read_time_settings(const ScannedArgs& given, const Settings& settings, bool /*unstable*/,
                              RunnerOptions& options) {
  if (given.has(OptionId::ReportTime) || given.has(OptionId::EnsureTime)) {
    auto time = read_time_options(settings, given.has(OptionId::EnsureTime));
    if (!time) return std::unexpected(SettingFailure{std::move(time.error())});
    options.time_options = *time;
  }
  return {};
}

// --shuffle and --shuffle-seed, or their environment settings while the switch is on.
StepResult read_shuffle(const ScannedArgs& given, const Settings& settings, bool unstable,
                        RunnerOptions& options) {
  if (given.has(OptionId::Shuffle)) {
    if (!unstable) return std::unexpected(OptionError{gated("--shuffle", "flag")});
    options.shuffle = true;
  } else if (unstable) {
    options.shuffle = settings.switched_on(Setting::Shuffle);
  }

  if (const std::string* seed = value_of(given, OptionId::ShuffleSeed)) {
    if (!unstable) return std::unexpected(OptionError{gated("--shuffle-seed", "option")});
    auto number = parse_decimal_u64(*seed);
    if (!number) {
      return std::unexpected(OptionError{
          "argument for --shuffle-seed must be a number (error: " + number.error() + ")"});
    }
    options.shuffle_seed = *number;
  } else if (unstable) {
    if (const std::optional<std::string>& text = settings[Setting::ShuffleSeed]) {
      auto number = parse_decimal_u64(*text);
      if (!number) {
        return std::unexpected(SettingFailure{settings.variable(Setting::ShuffleSeed) + " is `" +
                                              *text + "`, should be a number"});
      }
      options.shuffle_seed = *number;
    }
  }
  return {};
}

// What is selected and how: exact matching, listing, skips, benchmarks and checks, the log
// file, the ignored mode and the filters.
StepResult read_selection(const ScannedArgs& given, const Settings& /*settings*/, bool /*unstable*/,
                          RunnerOptions& options) {
  options.exact = given.has(OptionId::Exact);
  options.list = given.has(OptionId::List);
  options.skip = given.values(OptionId::Skip);
  options.run_benches = given.has(OptionId::Bench);
  options.run_checks = !given.has(OptionId::Bench) || given.has(OptionId::Test);

  if (const std::string* path = value_of(given, OptionId::Logfile)) options.logfile = *path;

  const bool include_ignored = given.has(OptionId::IncludeIgnored);
  const bool only_ignored = given.has(OptionId::Ignored);
  if (include_ignored && only_ignored) {
    return std::unexpected(
        OptionError{"the options --include-ignored and --ignored are mutually exclusive"});
  }
  options.ignored = include_ignored ? IgnoredMode::Include
                    : only_ignored  ? IgnoredMode::Only
                                    : IgnoredMode::No;

  options.filters = given.free;
  return {};
}

// Output capture (the flags or the environment switch) and --test-threads.
StepResult read_capture_and_threads(const ScannedArgs& given, const Settings& settings,
                                    bool /*unstable*/, RunnerOptions& options) {
  options.nocapture = given.has(OptionId::NoCapture) || given.has(OptionId::NoCaptureDeprecated) ||
                      settings.switched_on(Setting::NoCapture);

  if (const std::string* threads = value_of(given, OptionId::TestThreads)) {
    auto number = parse_decimal_u64(*threads);
    if (!number) {
      return std::unexpected(OptionError{
          "argument for --test-threads must be a number > 0 (error: " + number.error() + ")"});
    }
    if (*number == 0) {
      return std::unexpected(OptionError{"argument for --test-threads must not be 0"});
    }
    options.test_threads = static_cast<std::size_t>(*number);
  }
  return {};
}

StepResult read_color(const ScannedArgs& given, const Settings& /*settings*/, bool /*unstable*/,
                      RunnerOptions& options) {
  const std::string* color = value_of(given, OptionId::Color);
  if (color == nullptr) return {};
  if (*color == "auto") {
    options.color = ColorChoice::Auto;
  } else if (*color == "always") {
    options.color = ColorChoice::Always;
  } else if (*color == "never") {
    options.color = ColorChoice::Never;
  } else {
    return std::unexpected(
        OptionError{"argument for --color must be auto, always, or never (was " + *color + ")"});
  }
  return {};
}

// --format (json and junit behind the switch where the formats are gated), else -q for terse;
// and --show-output.
StepResult read_format(const ScannedArgs& given, const Settings& /*settings*/, bool unstable,
                       RunnerOptions& options) {
  if (const std::string* format = value_of(given, OptionId::Format)) {
    if (*format == "pretty") {
      options.format = ReportFormat::Pretty;
    } else if (*format == "terse") {
      options.format = ReportFormat::Terse;
    } else if (*format == "json" || *format == "junit") {
      if (!unstable && formats_gated())
        return std::unexpected(OptionError{gated(*format, "format")});
      options.format = *format == "json" ? ReportFormat::Json : ReportFormat::Junit;
    } else {
      return std::unexpected(OptionError{
          "argument for --format must be pretty, terse, json or junit (was " + *format + ")"});
    }
  } else {
    options.format = given.has(OptionId::Quiet) ? ReportFormat::Terse : ReportFormat::Pretty;
  }

  options.show_output = given.has(OptionId::ShowOutput);
  return {};
}
}  // namespace

ParseOutcome parse_options(const std::vector<std::string>& args, const Settings& settings) {
  const std::span<const std::string> rest =
      args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);
  auto scan = scan_arguments(rest);
  if (!scan) return OptionError{std::move(scan.error())};
  const ScannedArgs& given = *scan;

  if (given.has(OptionId::Help)) {
    return HelpRequested{
        help_text(args.empty() ? std::string_view("...") : args.front(), settings.prefix())};
  }

  const auto unstable = read_unstable_switch(given, settings);
  if (!unstable) return unstable.error();

  // The steps run in this order, so that the first fault of a command line decides its error.
  RunnerOptions options;
  for (const Step step : {read_gated_flags, read_time_settings, read_shuffle, read_selection,
                          read_capture_and_threads, read_color, read_format}) {
    if (auto r = step(given, settings, *unstable, options); !r) {
      return std::visit([](auto&& stop) -> ParseOutcome { return std::move(stop); },
                        std::move(r.error()));
    }
  }
  return options;
}

ParseOutcome parse_options(const std::vector<std::string>& args, const EnvLookup& env) {
  return parse_options(args, Settings::from(env));
}

}  // namespace checkrun
