// The option table and the layout of the help text.
#include "runner/cli/option_table.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lib/text.hpp"

namespace checkrun {

namespace {

// Counted from the start of the line, so the four leading spaces and the room for a short name are
// part of it. Names and a hint that reach this width push the description onto a line of its own.
constexpr std::size_t NAME_COLUMN_WIDTH = 24;
// A limit in bytes on joining words into a row, without the indent. A single word longer than this
// is not split and makes a longer row.
constexpr std::size_t DESCRIPTION_WIDTH = 54;

// A description names a setting's variable by the setting's suffix in braces
// ("{CHECK_TIME_DOC}"); the help text writes it under the program's settings prefix.
constexpr std::array<OptionSpec, OPTION_COUNT> OPTIONS{{
    {OptionId::IncludeIgnored, "include-ignored", '\0', "", "Run ignored and not ignored tests",
     true},
    {OptionId::Ignored, "ignored", '\0', "", "Run only ignored tests", true},
    {OptionId::ForceRunInProcess, "force-run-in-process", '\0', "",
     "Force tests to run inside the runner process when the build aborts on failure", true},
    {OptionId::ExcludeExpectedFailures, "exclude-expected-failures", '\0', "",
     "Exclude tests that are declared to expect a failure", true},
    {OptionId::Test, "test", '\0', "", "Run tests and not benchmarks", true},
    {OptionId::Bench, "bench", '\0', "", "Run benchmarks instead of tests", true},
    {OptionId::List, "list", '\0', "", "List all tests and benchmarks", true},
    {OptionId::FailFast, "fail-fast", '\0', "", "Don't start new tests after the first failure",
     true},
    {OptionId::Help, "help", 'h', "", "Display this message", true},
    {OptionId::Logfile, "logfile", '\0', "PATH", "Write logs to the specified file (deprecated)",
     true},
    {OptionId::NoCapture, "no-capture", '\0', "",
     "don't capture stdout/stderr of each task, allow printing directly", true},
    {OptionId::TestThreads, "test-threads", '\0', "n_threads",
     "Number of threads used for running tests in parallel", true},
    {OptionId::Skip, "skip", '\0', "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)", true},
    {OptionId::Quiet, "quiet", 'q', "",
     "Display one character per test instead of one line. Alias to --format=terse", true},
    {OptionId::Exact, "exact", '\0', "", "Exactly match filters rather than by substring", true},
    {OptionId::Color, "color", '\0', "auto|always|never",
     "Configure coloring of output:\n"
     "auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
     "always = always colorize output;\n"
     "never  = never colorize output;",
     true},
    {OptionId::Format, "format", '\0', "pretty|terse|json|junit",
     "Configure formatting of output:\n"
     "pretty = Print verbose output;\n"
     "terse  = Display one character per test;\n"
     "json   = Output a json document;\n"
     "junit  = Output a JUnit document",
     true},
    {OptionId::ShowOutput, "show-output", '\0', "", "Show captured stdout of successful tests",
     true},
    {OptionId::Unstable, "", 'Z', "unstable-options",
     "Enable flags that are only accepted on the development channel:\n"
     "unstable-options = Allow use of experimental features",
     true},
    {OptionId::ReportTime, "report-time", '\0', "",
     "Show execution time of each test.\n"
     "\n"
     "Warn and critical thresholds for the coloured times are read from {CHECK_TIME_UNIT}, "
     "{CHECK_TIME_INTEGRATION} and {CHECK_TIME_DOC}.\n"
     "\n"
     "Each holds two numbers of milliseconds separated by a comma, warn time first: 500,2000 "
     "means 0.5 seconds warn and 2 seconds critical.\n"
     "\n"
     "Not available for --format=terse",
     true},
    {OptionId::EnsureTime, "ensure-time", '\0', "",
     "Treat excess of the test execution time limit as error.\n"
     "\n"
     "Limits are read from {CHECK_TIME_UNIT}, {CHECK_TIME_INTEGRATION} and {CHECK_TIME_DOC}, "
     "each as two numbers of milliseconds separated by a comma, warn "
     "time first.\n"
     "\n"
     "The critical time is the limit that a test must not exceed.",
     true},
    {OptionId::Shuffle, "shuffle", '\0', "", "Run tests in random order", true},
    {OptionId::ShuffleSeed, "shuffle-seed", '\0', "SEED",
     "Run tests in random order; seed the random number generator with SEED", true},
    {OptionId::NoCaptureDeprecated, "nocapture", '\0', "", "Deprecated, use `--no-capture`", false},
}};

// Whether every name in braces in `description` is the suffix of a setting.
constexpr bool names_only_settings(std::string_view description) {
  // The search goes on just after the opening brace, so a second brace nested in a name is looked
  // at as well. A closing brace with no opening one before it is ignored.
  for (std::size_t open = description.find('{'); open != std::string_view::npos;
       open = description.find('{', open + 1)) {
    const std::size_t close = description.find('}', open);
    if (close == std::string_view::npos) return false;
    const std::string_view name = description.substr(open + 1, close - open - 1);
    if (std::ranges::find(SETTING_SUFFIXES, name) == SETTING_SUFFIXES.end()) return false;
  }
  return true;
}
// Runs the check over the whole table at compile time: a misspelled setting name or an unclosed
// brace in a description stops the build instead of reaching the help text.
static_assert(std::ranges::all_of(OPTIONS, [](const OptionSpec& option) {
  return names_only_settings(option.description);
}));

// The description with each setting in braces written as its variable under `settings_prefix`.
std::string with_variables(std::string_view description, std::string_view settings_prefix) {
  // Given the prefix "P", "from {CHECK_TIME_DOC}." becomes "from P_CHECK_TIME_DOC.": the
  // underscore is added here, so the prefix is passed without one.
  std::string text;
  std::string_view rest = description;
  for (std::size_t open = rest.find('{'); open != std::string_view::npos; open = rest.find('{')) {
    const std::size_t close = rest.find('}', open);
    // Text from an unclosed brace onwards is copied as it stands. The table's own descriptions
    // cannot get here, but help_entry takes any OptionSpec.
    if (close == std::string_view::npos) break;
    text += rest.substr(0, open);
    text += settings_prefix;
    text += '_';
    text += rest.substr(open + 1, close - open - 1);
    // Positions are relative to what is left, so the search starts afresh behind the closing
    // brace. The prefix just written goes to the output only and is never searched for braces
    // itself.
    rest.remove_prefix(close + 1);
  }
  text += rest;
  return text;
}

// Appended as it stands: neither filled into rows nor searched for settings, so its line breaks
// are set by hand and the braces of the attribute examples stay literal.
constexpr std::string_view CLOSING_TEXT =
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    {.name = \"tests::f\", .entry = f}\n"
    "        A check: it passes when f returns.\n"
    "    {.name = \"benches::b\", .bench = true, .entry = b}\n"
    "        A benchmark: it runs as a plain check; --bench without --test\n"
    "        reports every check ignored.\n"
    "    {.name = \"tests::g\", .should_fail = ShouldFail::Yes, .entry = g}\n"
    "        A check that must fail; with ShouldFail::YesWithMessage,\n"
    "        .should_fail_message is a text its failure must contain.\n"
    "    {.name = \"tests::h\", .ignore = true, .entry = h}\n"
    "        Ignored: it runs only with --ignored or --include-ignored.\n";

// Every stored line starts a fresh row; words never carry over from one stored line to the
// next, and a stored line without words (a paragraph break) gives no row at all.
std::vector<std::string> description_rows(std::string_view description) {
  std::vector<std::string> rows;
  std::string_view rest = trim(description);
  while (true) {
    const std::size_t end = rest.find('\n');
    // On the last stored line the end is npos, and substr then takes everything that is left.
    const std::string_view line = rest.substr(0, end);
    std::string row;
    for (const std::string_view word : split_words(line)) {
      // The first word of a row is taken without a look at its length, so an overlong word still
      // gets placed and no empty row comes before it.
      if (row.empty()) {
        row = word;
      } else if (row.size() + 1 + word.size() <= DESCRIPTION_WIDTH) {
        row += ' ';
        row += word;
      } else {
        rows.push_back(std::move(row));
        row = word;
      }
    }
    // The loop above stores a row only when a further word does not fit, so the last row of each
    // stored line is still pending here.
    if (!row.empty()) rows.push_back(std::move(row));
    // Must come before the prefix is removed: npos + 1 wraps to 0, which would remove nothing and
    // repeat the last line forever.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return rows;
}

}  // namespace

// The option with the letter Z has no long name and is called "Z"; the one with both h and help is
// called "help".
std::string OptionSpec::display_name() const {
  return long_name.empty() ? std::string(1, short_name) : std::string(long_name);
}

std::span<const OptionSpec> option_table() { return OPTIONS; }

// The row is picked by its position, not by its id field, so the rows of OPTIONS must stand in the
// order of the OptionId enumerators. A new option needs its row at the matching place.
const OptionSpec& option_spec(OptionId id) { return OPTIONS[static_cast<std::size_t>(id)]; }

// Builds the left part first, since its length decides whether the description starts on the same
// line or on the next, then adds the filled rows.
std::string help_entry(const OptionSpec& option, std::string_view settings_prefix) {
  std::string entry = "    ";
  if (option.short_name != '\0') {
    entry += '-';
    entry += option.short_name;
    // Without a long name the hint follows directly, as in "-Z unstable-options".
    entry += option.long_name.empty() ? " " : ", ";
  } else {
    // As wide as "-h, ", so that long names line up whether or not a short one precedes them.
    entry += "    ";
  }
  if (!option.long_name.empty()) {
    entry += "--";
    entry += option.long_name;
    entry += ' ';
  }
  entry += option.hint;

  const std::string indent(NAME_COLUMN_WIDTH, ' ');
  // With --quiet the left part is 16 bytes and gets 8 spaces; with --include-ignored it is 26, so
  // the description moves to the next line. Exactly 24 moves too, as no space would be left
  // between a hint and the description.
  if (entry.size() < NAME_COLUMN_WIDTH) {
    entry.append(NAME_COLUMN_WIDTH - entry.size(), ' ');
  } else {
    entry += '\n';
    entry += indent;
  }

  // Variables are written out before the rows are filled, so the width counts the real names and a
  // longer prefix may move the row breaks.
  const std::vector<std::string> rows =
      description_rows(with_variables(option.description, settings_prefix));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The first row continues a line that already stands at the description column; only later
    // rows need a line break and the indent.
    if (i > 0) {
      entry += '\n';
      entry += indent;
    }
    entry += rows[i];
  }
  entry += '\n';
  return entry;
}

std::string help_text(std::string_view program, std::string_view settings_prefix) {
  std::string text = "Usage: ";
  text += program;
  text += " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  for (const OptionSpec& option : OPTIONS) {
    // An unlisted row is left out of the text only; option_table and option_spec still give it.
    if (option.listed) text += help_entry(option, settings_prefix);
  }
  // The last entry has already ended its line, so these give two blank lines before the closing
  // text.
  text += "\n\n";
  text += CLOSING_TEXT;
  return text;
}

}  // namespace checkrun
