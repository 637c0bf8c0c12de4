// The runner's option table and the help text laid out from it.
#ifndef RUNNER_CLI_OPTION_TABLE_HPP
#define RUNNER_CLI_OPTION_TABLE_HPP

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runner/base/settings.hpp"

namespace checkrun {

/// Every option the runner knows, in help order; the unlisted --nocapture comes last.
enum class OptionId : std::size_t {
  IncludeIgnored,
  Ignored,
  ForceRunInProcess,
  ExcludeExpectedFailures,
  Test,
  Bench,
  List,
  FailFast,
  Help,
  Logfile,
  NoCapture,
  TestThreads,
  Skip,
  Quiet,
  Exact,
  Color,
  Format,
  ShowOutput,
  Unstable,
  ReportTime,
  EnsureTime,
  Shuffle,
  ShuffleSeed,
  NoCaptureDeprecated,
};

inline constexpr std::size_t OPTION_COUNT =
    static_cast<std::size_t>(OptionId::NoCaptureDeprecated) + 1;

/// One option: its names, the placeholder of its argument and its stored description.
struct OptionSpec {
  OptionId id;
  std::string_view long_name;    ///< without dashes; empty when the option has none
  char short_name;               ///< '\0' when the option has none
  std::string_view hint;         ///< argument placeholder; empty when the option takes none
  std::string_view description;  ///< stored lines separated by '\n'
  bool listed;                   ///< shown in the help text

  bool takes_value() const { return !hint.empty(); }
  /// The name messages use: the long name when there is one, else the letter.
  std::string display_name() const;
};

/// The whole table, indexed by OptionId. Static data, safe to keep.
std::span<const OptionSpec> option_table();

/// The table row of one option.
const OptionSpec& option_spec(OptionId id);

/// One entry of the help text, ending with a line end: names and hint padded to column 24,
/// then the description filled into rows of at most 54 characters. The variables a description
/// names carry `settings_prefix`.
std::string help_entry(const OptionSpec& option,
                       std::string_view settings_prefix = DEFAULT_SETTINGS_PREFIX);

/// The complete help text, ending with a line end. Pure.
std::string help_text(std::string_view program,
                      std::string_view settings_prefix = DEFAULT_SETTINGS_PREFIX);

}  // namespace checkrun

#endif
