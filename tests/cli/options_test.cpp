// Tests of the option parser: argument syntax, every message, the settings read from the
// environment, the options record it builds and the colour decision.
#include "runner/cli/options.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "runner/cli/option_table.hpp"

namespace checkrun {

// Readable failure output. Static, so that ADL finds them and no other test file sees them.
[[maybe_unused]] static void PrintTo(const OptionError& e, std::ostream* os) {
  *os << "OptionError{" << e.message << "}";
}
// The type name in front tells this outcome apart from an OptionError that carries the same
// message.
[[maybe_unused]] static void PrintTo(const SettingFailure& e, std::ostream* os) {
  *os << "SettingFailure{" << e.message << "}";
}
// Prints just the first line, so that a mismatch is not buried in the help text. If there is no
// newline, find gives npos and substr takes the whole text.
[[maybe_unused]] static void PrintTo(const HelpRequested& h, std::ostream* os) {
  *os << "HelpRequested{" << h.text.substr(0, h.text.find('\n')) << "...}";
}
[[maybe_unused]] static void PrintTo(const RunnerOptions& o, std::ostream* os) {
  // The brackets keep empty and space-filled items visible: the filters a, "", - and b print as
  // [a][][-][b].
  auto list = [os](const std::vector<std::string>& items) {
    for (const std::string& item : items) *os << "[" << item << "]";
  };
  *os << "RunnerOptions{list=" << o.list << " filters=";
  list(o.filters);
  *os << " exact=" << o.exact << " exclude=" << o.exclude_should_fail
      << " ignored=" << static_cast<int>(o.ignored) << " run_checks=" << o.run_checks
      << " run_benches=" << o.run_benches << " logfile=" << o.logfile.value_or("<none>")
      << " nocapture=" << o.nocapture << " color=" << static_cast<int>(o.color)
      << " format=" << static_cast<int>(o.format) << " shuffle=" << o.shuffle
      << " seed=" << (o.shuffle_seed ? std::to_string(*o.shuffle_seed) : "<none>")
      << " threads=" << (o.test_threads ? std::to_string(*o.test_threads) : "<none>") << " skip=";
  list(o.skip);
  *os << " time=";
  // An absent value means that no time reporting was asked for, which differs from reporting with
  // default limits, so the two print differently.
  if (o.time_options) {
    const TimeOptions& t = *o.time_options;
    *os << "{ensure=" << t.ensure;
    // Each pair is warn/critical in the order unit, integration, documentation. The counts are raw
    // ticks of the duration type, with no unit printed.
    for (const TimeLimits& l : {t.unit, t.integration, t.documentation}) {
      *os << " " << l.warn.count() << "/" << l.critical.count();
    }
    *os << "}";
  } else {
    *os << "<none>";
  }
  *os << " fail_fast=" << o.fail_fast << " show_output=" << o.show_output << "}";
}

namespace {

using Env = std::map<std::string, std::string, std::less<>>;
using std::chrono::milliseconds;

// The environment half of the gate for unstable options. The other half is -Z unstable-options
// among the arguments, and a case that wants a gated feature accepted has to supply both.
const Env GATE{{"CHECKRUN_CHECK_UNSTABLE", "1"}};

// Adds the gate variable to a case's own settings. The map is taken by value, so the caller's copy
// stays without the gate and can be used again for a run with the gate shut.
Env with_gate(Env env) {
  // A range insert skips keys that are already present, so a case that sets
  // CHECKRUN_CHECK_UNSTABLE itself would keep its own value.
  env.insert(GATE.begin(), GATE.end());
  return env;
}

// Stands in for the process environment, so the results do not depend on the variables of the
// shell that runs the tests. The returned function refers to the map and does not copy it, so it
// must not be called once the map is gone; a temporary map lasts until the end of the full
// expression, which covers the calls below.
EnvLookup lookup(const Env& env) {
  return [&env](std::string_view name) -> std::optional<std::string> {
    // Env's transparent comparator lets find take the string_view directly, without building a
    // string for the key.
    const auto found = env.find(name);
    // Unset and set to empty are different answers: nullopt here, an empty string below. The
    // CHECKRUN_CHECK_NOCAPTURE cases depend on it, since the empty value turns nocapture on and a
    // missing variable does not.
    if (found == env.end()) return std::nullopt;
    return found->second;
  };
}

// Runs the parser on the arguments as a case lists them, without a program name, and against the
// given map only. By default no variable is set, so the gate is shut.
ParseOutcome parse(std::vector<std::string> args, const Env& env = {}) {
  // The parser takes the first element as the program name. ShowsHelp relies on this exact word
  // when it builds its expected help text.
  args.insert(args.begin(), "prog");
  return parse_options(args, lookup(env));
}

// Builds the trace text for a failing case. The brackets show where each argument ends, so one
// argument with a space in it cannot be mistaken for two.
std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

// One rejected command line. The same shape serves option errors and setting failures; the loop of
// each test decides which kind the message is wrapped in.
struct MessageCase {
  std::vector<std::string> args;
  Env env;
  std::string want;
};

// Starts with a space because it is appended to a phrase such as: the "--shuffle" flag. It is a
// std::string so that a literal can be joined to it with +.
const std::string GATE_TAIL =
    " is only accepted on the development channel with -Z unstable-options";
// Expected whenever -Z is given while the gate variable is unset, whatever its value: "-Z other"
// gives this text without the variable and "Unrecognized option to `Z`" with it.
const std::string Z_REFUSAL =
    "the option `Z` is only accepted on the development channel (set CHECKRUN_CHECK_UNSTABLE to "
    "enable it)";

// Syntax errors: leftmost offending argument first, repeats after a clean scan.
TEST(ParseOptions, ReportsSyntaxErrors) {
  // These cases run with an empty environment, and syntax still comes first: "-Z a --Z=b" reports
  // the repeat, not the closed gate. Messages use the long name where there is one, so "--h=x"
  // complains about help. A cluster of short options is read by character, not by byte: after q,
  // the two bytes C3 A9 are reported together as one unknown option.
  const MessageCase cases[] = {
      {{"--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"--help", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"-qx"}, {}, "Unrecognized option: 'x'"},
      {{"-q\xC3\xA9"}, {}, "Unrecognized option: '\xC3\xA9'"},
      {{"--="}, {}, "Unrecognized option: ''"},
      {{"--x=1"}, {}, "Unrecognized option: 'x'"},
      {{"--exact=1"}, {}, "Option 'exact' does not take an argument"},
      {{"--help=x"}, {}, "Option 'help' does not take an argument"},
      {{"--h=x"}, {}, "Option 'help' does not take an argument"},
      {{"--color"}, {}, "Argument to option 'color' missing"},
      {{"-Z"}, {}, "Argument to option 'Z' missing"},
      {{"--Z"}, {}, "Argument to option 'Z' missing"},
      {{"-qZ"}, {}, "Argument to option 'Z' missing"},
      {{"--exact=1", "--bogus"}, {}, "Option 'exact' does not take an argument"},
      {{"--bogus", "--exact=1"}, {}, "Unrecognized option: 'bogus'"},
      {{"--exact", "--exact", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"--help", "--help"}, {}, "Option 'help' given more than once"},
      {{"-h", "--help"}, {}, "Option 'help' given more than once"},
      {{"-hh"}, {}, "Option 'help' given more than once"},
      {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
      {{"-Z", "a", "--Z=b"}, {}, "Option 'Z' given more than once"},
      {{"--color=auto", "--color", "auto"}, {}, "Option 'color' given more than once"},
      // repeats are reported in table order, not in command-line order
      {{"--exact", "--exact", "--list", "--list"}, {}, "Option 'list' given more than once"},
      {{"--nocapture", "--nocapture", "--shuffle", "--shuffle"},
       {},
       "Option 'shuffle' given more than once"},
      {{"--nocapture", "--nocapture"}, {}, "Option 'nocapture' given more than once"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(describe(c.args));
    // ParseOutcome is a variant, so equality needs the same alternative as well as the same
    // content. EXPECT rather than ASSERT lets the remaining cases run after a failure.
    EXPECT_EQ(parse(c.args, c.env), ParseOutcome(OptionError{c.want}));
  }
}

// Interpretation errors, each step before the later ones.
TEST(ParseOptions, ReportsInterpretationErrors) {
  const std::vector<std::string> z = {"-Z", "unstable-options"};
  // Puts the argument half of the gate in front of a case's own arguments. The case must still
  // pass GATE as its environment, or the parser stops at the -Z refusal before it reaches the
  // value under test.
  auto gated = [&](std::vector<std::string> args) {
    args.insert(args.begin(), z.begin(), z.end());
    return args;
  };
  // Cases with two faults pin the order of the steps: -Z itself, the gated flags, shuffle and its
  // seed, then the ignored pair, the thread count, colour and format. For example, "--color=blue
  // --test-threads=0" reports the threads and "--format=xml --color=blue" the colour. The number
  // 18446744073709551616 is 2^64, one more than 64 bits hold. "+0" parses as a number and is then
  // refused as zero, while a lone "+" has no digits and is invalid.
  const MessageCase cases[] = {
      {{"-Z", "unstable-options"}, {}, Z_REFUSAL},
      {{"-Z", "other"}, {}, Z_REFUSAL},
      {{"--color=blue", "--format=json", "-Z", "unstable-options"}, {}, Z_REFUSAL},
      {{"-Z", "other"}, GATE, "Unrecognized option to `Z`"},
      {{"-Zunstable"}, GATE, "Unrecognized option to `Z`"},
      {{"--force-run-in-process"}, {}, "the \"--force-run-in-process\" flag" + GATE_TAIL},
      {{"--exclude-expected-failures"}, {}, "the \"--exclude-expected-failures\" flag" + GATE_TAIL},
      {{"--fail-fast"}, {}, "the \"--fail-fast\" flag" + GATE_TAIL},
      {{"--report-time"}, {}, "the \"--report-time\" flag" + GATE_TAIL},
      {{"--ensure-time"}, {}, "the \"--ensure-time\" flag" + GATE_TAIL},
      {{"--shuffle"}, {}, "the \"--shuffle\" flag" + GATE_TAIL},
      {{"--shuffle-seed", "abc"}, {}, "the \"--shuffle-seed\" option" + GATE_TAIL},
      {{"--format", "json"}, {}, "the \"json\" format" + GATE_TAIL},
      {{"--format=junit"}, {}, "the \"junit\" format" + GATE_TAIL},
      // the gate variable alone does not open the gate
      {{"--fail-fast"}, GATE, "the \"--fail-fast\" flag" + GATE_TAIL},
      // gated flags in their fixed order, then shuffle, then the seed
      {{"--ensure-time", "--force-run-in-process"},
       {},
       "the \"--force-run-in-process\" flag" + GATE_TAIL},
      {{"--fail-fast", "--exclude-expected-failures"},
       {},
       "the \"--exclude-expected-failures\" flag" + GATE_TAIL},
      {{"--shuffle", "--report-time"}, {}, "the \"--report-time\" flag" + GATE_TAIL},
      {{"--shuffle-seed=1", "--shuffle"}, {}, "the \"--shuffle\" flag" + GATE_TAIL},
      {gated({"--shuffle-seed", "abc"}), GATE,
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {gated({"--shuffle-seed="}), GATE,
       "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
       "string)"},
      {gated({"--shuffle-seed", "18446744073709551616"}), GATE,
       "argument for --shuffle-seed must be a number (error: number too large to fit in target "
       "type)"},
      {gated({"--shuffle-seed", "-0"}), GATE,
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {{"--include-ignored", "--ignored", "--test-threads=0"},
       {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads", "+0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads="},
       {},
       "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
       "string)"},
      {{"--test-threads", "-1"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", "+"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", " 4"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", "18446744073709551616"},
       {},
       "argument for --test-threads must be a number > 0 (error: number too large to fit in "
       "target type)"},
      {{"--color=blue", "--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
      {{"--color=blue"}, {}, "argument for --color must be auto, always, or never (was blue)"},
      {{"--color", "--exact"},
       {},
       "argument for --color must be auto, always, or never (was --exact)"},
      {{"--color="}, {}, "argument for --color must be auto, always, or never (was )"},
      {{"--format=xml", "--color=blue"},
       {},
       "argument for --color must be auto, always, or never (was blue)"},
      {{"--format=xml"},
       {},
       "argument for --format must be pretty, terse, json or junit (was xml)"},
      {{"-q", "--format", "Pretty"},
       {},
       "argument for --format must be pretty, terse, json or junit (was Pretty)"},
  };
  for (const MessageCase& c : cases) {
    // The trace shows arguments but not the environment, so "-Z other" with and without GATE looks
    // the same here; the expected message tells the two apart.
    SCOPED_TRACE(describe(c.args));
    EXPECT_EQ(parse(c.args, c.env), ParseOutcome(OptionError{c.want}));
  }
}

// Bad values of the duration and shuffle-seed variables stop the runner instead of being
// returned as option errors.
TEST(ParseOptions, ReportsBadSettingsAsFailures) {
  const std::string warn_over_critical =
      "Test execution warn time should be less or equal to the critical time";
  // The value is split at its first comma, so "5,1,0" gives 5 and the bad number "1,0". Spaces are
  // not trimmed, which is why the message for " 5,10" has two spaces before the 5. The warn limit
  // must not exceed the critical one. In the case with two huge numbers both lie beyond the
  // largest nanosecond duration and would be equal once held there, so the failure shows that the
  // numbers are compared as written.
  const MessageCase cases[] = {
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_UNIT", "200,100"}}),
       warn_over_critical},
      {{"-Z", "unstable-options", "--ensure-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_DOC", "18446744073709551615,9223372036854775807"}}),
       warn_over_critical},
      {{"-Z", "unstable-options", "--ensure-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_UNIT", "200"}}),
       "Duration variable CHECKRUN_CHECK_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got 200"},
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_INTEGRATION", ""}}),
       "Duration variable CHECKRUN_CHECK_TIME_INTEGRATION expected to have 2 numbers separated by "
       "comma, but got "},
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_INTEGRATION", " 5,10"}}),
       "Duration value in variable CHECKRUN_CHECK_TIME_INTEGRATION is expected to be a number, but "
       "got  5"},
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_DOC", "5,1,0"}}),
       "Duration value in variable CHECKRUN_CHECK_TIME_DOC is expected to be a number, but got "
       "1,0"},
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_DOC", "5,"}}),
       "Duration value in variable CHECKRUN_CHECK_TIME_DOC is expected to be a number, but got "},
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_UNIT", "x,y"}}),
       "Duration value in variable CHECKRUN_CHECK_TIME_UNIT is expected to be a number, but got x"},
      // unit is read before integration and documentation
      {{"-Z", "unstable-options", "--report-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_DOC", "2,1"}, {"CHECKRUN_CHECK_TIME_UNIT", "u"}}),
       "Duration variable CHECKRUN_CHECK_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got u"},
      // the durations are read before the later steps look at anything
      {{"-Z", "unstable-options", "--report-time", "--shuffle-seed=x", "--color=blue"},
       with_gate({{"CHECKRUN_CHECK_TIME_UNIT", "2,1"}}),
       warn_over_critical},
      {{"-Z", "unstable-options"},
       with_gate({{"CHECKRUN_CHECK_SHUFFLE_SEED", "abc"}}),
       "CHECKRUN_CHECK_SHUFFLE_SEED is `abc`, should be a number"},
      {{"-Z", "unstable-options", "--color=blue"},
       with_gate({{"CHECKRUN_CHECK_SHUFFLE_SEED", ""}}),
       "CHECKRUN_CHECK_SHUFFLE_SEED is ``, should be a number"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(describe(c.args));
    // The alternative matters as much as the text here: an OptionError with the same message would
    // not match.
    EXPECT_EQ(parse(c.args, c.env), ParseOutcome(SettingFailure{c.want}));
  }
}

// One accepted command line. Because expect starts from a default record, a case names just the
// fields that change, and the comparison still checks that the others kept their defaults. An
// empty function means that nothing changes.
struct OptionsCase {
  std::vector<std::string> args;
  Env env;
  std::function<void(RunnerOptions&)> expect;  // edits the defaults into the expected record
};

// Leaves the limits at whatever TimeOptions defaults to, so these cases need no edit when the
// default limits change.
TimeOptions default_time(bool ensure) {
  TimeOptions time;
  time.ensure = ensure;
  return time;
}

// Accepted command lines and the record each one gives.
TEST(ParseOptions, BuildsTheOptionsRecord) {
  // This is 18446744073709551615, the largest value accepted for the thread count and the seed;
  // the next number up is among the errors above. The cast to size_t further down keeps it whole
  // where size_t has 64 bits.
  const std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();
  // Some results are easy to miss. An explicit --format wins over -q, so "-q --format pretty"
  // gives the defaults. For CHECKRUN_CHECK_NOCAPTURE just the exact value "0" means off; "" and
  // "00" turn it on. The gate variable counts as set even when empty. --force-run-in-process is
  // accepted but leaves no mark in the record.
  const OptionsCase cases[] = {
      {{}, {}, [](RunnerOptions&) {}},
      {{"--list", "--exact", "--show-output"},
       {},
       [](RunnerOptions& o) { o.list = o.exact = o.show_output = true; }},
      {{"a", "--exact", "", "-", "b"},
       {},
       [](RunnerOptions& o) {
         o.exact = true;
         // Options may stand between filters without ending them, and both the empty string and a
         // single dash count as filters.
         o.filters = {"a", "", "-", "b"};
       }},
      {{"--", "--exact", "-q"},
       {},
       [](RunnerOptions& o) {
         // Everything after "--" is a filter, even if it looks like an option; the "--" itself is
         // dropped.
         o.filters = {"--exact", "-q"};
       }},
      {{"--skip", "a", "--skip=b", "--skip", "--list"},
       {},
       [](RunnerOptions& o) {
         // An option that needs a value takes the next argument whatever it looks like, so
         // "--list" becomes a skip pattern here and o.list stays false.
         o.skip = {"a", "b", "--list"};
       }},
      {{"--test-threads", "+4"}, {}, [](RunnerOptions& o) { o.test_threads = 4; }},
      {{"--test-threads=18446744073709551615"},
       {},
       [&](RunnerOptions& o) { o.test_threads = static_cast<std::size_t>(max64); }},
      {{"-q"}, {}, [](RunnerOptions& o) { o.format = ReportFormat::Terse; }},
      {{"--quiet", "--format=terse"}, {}, [](RunnerOptions& o) { o.format = ReportFormat::Terse; }},
      {{"-q", "--format", "pretty"}, {}, [](RunnerOptions&) {}},
      {{"--color", "always"}, {}, [](RunnerOptions& o) { o.color = ColorChoice::Always; }},
      {{"--color=never"}, {}, [](RunnerOptions& o) { o.color = ColorChoice::Never; }},
      {{"--color=auto"}, {}, [](RunnerOptions&) {}},
      {{"--bench"},
       {},
       [](RunnerOptions& o) {
         // --bench alone turns the checks off. The next case adds --test, which keeps them on
         // beside the benches.
         o.run_checks = false;
         o.run_benches = true;
       }},
      {{"--bench", "--test"}, {}, [](RunnerOptions& o) { o.run_benches = true; }},
      {{"--test"}, {}, [](RunnerOptions&) {}},
      {{"--include-ignored"}, {}, [](RunnerOptions& o) { o.ignored = IgnoredMode::Include; }},
      {{"--ignored"}, {}, [](RunnerOptions& o) { o.ignored = IgnoredMode::Only; }},
      {{"--logfile", "out.log"}, {}, [](RunnerOptions& o) { o.logfile = "out.log"; }},
      {{"--logfile="}, {}, [](RunnerOptions& o) { o.logfile = ""; }},
      {{"--logfile", "--list"}, {}, [](RunnerOptions& o) { o.logfile = "--list"; }},
      {{"--no-capture"}, {}, [](RunnerOptions& o) { o.nocapture = true; }},
      {{"--nocapture"}, {}, [](RunnerOptions& o) { o.nocapture = true; }},
      {{}, {{"CHECKRUN_CHECK_NOCAPTURE", "0"}}, [](RunnerOptions&) {}},
      {{}, {{"CHECKRUN_CHECK_NOCAPTURE", ""}}, [](RunnerOptions& o) { o.nocapture = true; }},
      {{}, {{"CHECKRUN_CHECK_NOCAPTURE", "00"}}, [](RunnerOptions& o) { o.nocapture = true; }},
      // the gate and what it opens
      {{"-Z", "unstable-options"}, {{"CHECKRUN_CHECK_UNSTABLE", ""}}, [](RunnerOptions&) {}},
      {{"-Zunstable-options", "--shuffle"}, GATE, [](RunnerOptions& o) { o.shuffle = true; }},
      {{"--Z=unstable-options", "--fail-fast", "--force-run-in-process",
        "--exclude-expected-failures"},
       GATE,
       [](RunnerOptions& o) { o.fail_fast = o.exclude_should_fail = true; }},
      {{"-qZunstable-options", "--format=json"},
       GATE,
       [](RunnerOptions& o) { o.format = ReportFormat::Json; }},
      {{"-Z", "unstable-options", "--format", "junit"},
       GATE,
       [](RunnerOptions& o) { o.format = ReportFormat::Junit; }},
      {{"-Z", "unstable-options", "--shuffle-seed", "+42"},
       GATE,
       [](RunnerOptions& o) { o.shuffle_seed = 42; }},
      {{"-Z", "unstable-options", "--shuffle-seed=18446744073709551615"},
       GATE,
       [&](RunnerOptions& o) { o.shuffle_seed = max64; }},
      {{"-Z", "unstable-options"},
       with_gate({{"CHECKRUN_CHECK_SHUFFLE", "1"}}),
       [](RunnerOptions& o) { o.shuffle = true; }},
      {{"-Z", "unstable-options"},
       with_gate({{"CHECKRUN_CHECK_SHUFFLE", "0"}}),
       [](RunnerOptions&) {}},
      {{"-Z", "unstable-options"},
       with_gate({{"CHECKRUN_CHECK_SHUFFLE_SEED", "7"}}),
       [](RunnerOptions& o) { o.shuffle_seed = 7; }},
      // the option wins over the variable, which is then never looked at
      {{"-Z", "unstable-options", "--shuffle-seed", "5"},
       with_gate({{"CHECKRUN_CHECK_SHUFFLE_SEED", "bad"}}),
       [](RunnerOptions& o) { o.shuffle_seed = 5; }},
      // without the gate the shuffle variables mean nothing
      {{},
       {{"CHECKRUN_CHECK_SHUFFLE", "1"}, {"CHECKRUN_CHECK_SHUFFLE_SEED", "bad"}},
       [](RunnerOptions&) {}},
      {{}, with_gate({{"CHECKRUN_CHECK_SHUFFLE", "1"}}), [](RunnerOptions&) {}},
      // time options and the duration variables
      {{"-Z", "unstable-options", "--report-time"},
       GATE,
       [](RunnerOptions& o) { o.time_options = default_time(false); }},
      {{"-Z", "unstable-options", "--ensure-time"},
       GATE,
       [](RunnerOptions& o) { o.time_options = default_time(true); }},
      {{"-Z", "unstable-options", "--report-time", "--ensure-time"},
       with_gate({{"CHECKRUN_CHECK_TIME_UNIT", "10,20"},
                  {"CHECKRUN_CHECK_TIME_INTEGRATION", "+5,5"},
                  {"CHECKRUN_CHECK_TIME_DOC", "0,18446744073709551615"}}),
       [](RunnerOptions& o) {
         // With both time options given, ensure is true: --ensure-time adds to --report-time and
         // is not cancelled by it.
         TimeOptions time = default_time(true);
         time.unit = {milliseconds(10), milliseconds(20)};
         // From "+5,5": a leading plus is accepted, and a warn limit equal to the critical one is
         // allowed.
         time.integration = {milliseconds(5), milliseconds(5)};
         // beyond the largest duration: held there rather than wrapped
         time.documentation = {milliseconds(0), std::chrono::nanoseconds::max()};
         o.time_options = time;
       }},
      {{}, {{"CHECKRUN_CHECK_TIME_UNIT", "200,100"}}, [](RunnerOptions&) {}},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(describe(c.args));
    // Made afresh for each case, so that one case's edits cannot leak into the next.
    RunnerOptions want;
    c.expect(want);
    EXPECT_EQ(parse(c.args, c.env), ParseOutcome(want));
  }
}

// Help wins over every interpretation step once the syntax is valid; --h is -h.
TEST(ParseOptions, ShowsHelp) {
  // Shared by the cases in the loop, since parse gives each of them the same program name.
  const HelpRequested help{help_text("prog")};
  // Several of these lines would be errors without the help flag: a bad colour, the two ignored
  // options together, an unknown -Z value, a seed that is no number. An unknown option still wins
  // over help, as the syntax tests show.
  const std::vector<std::string> cases[] = {
      {"--help"},
      {"-h"},
      {"--h"},
      {"-qh"},
      {"--help", "--exact"},
      {"--color=blue", "--help", "--include-ignored", "--ignored"},
      {"-Z", "nonsense", "--format=json", "-h"},
      {"--shuffle-seed", "x", "--report-time", "--help"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(describe(args));
    EXPECT_EQ(parse(args), ParseOutcome(help));
  }
  // After "--" the word is a filter, so no help is shown. The lambda is called on the spot to
  // build the expected record inside the expression.
  EXPECT_EQ(parse({"--", "--help"}), ParseOutcome([] {
              RunnerOptions o;
              o.filters = {"--help"};
              return o;
            }()));
  // Calls parse_options directly because parse would put its own program name in front. The help
  // text gets the path as given, not shortened to its last part.
  EXPECT_EQ(parse_options({"/bin/scenery-bake", "--help"}, lookup({})),
            ParseOutcome(HelpRequested{help_text("/bin/scenery-bake")}));
  // With no arguments at all, not even a program name, the parser must return the defaults and not
  // read a first element that is not there.
  EXPECT_EQ(parse_options({}, lookup({})), ParseOutcome(RunnerOptions{}));
}

// A setting counts only where the arguments make it count: the shuffle ones only with the gate
// on and their option absent, the durations only with time reporting. Bad values elsewhere
// change nothing.
TEST(ParseOptions, SettingsCountOnlyWhenTheyMatter) {
  // The shuffle value is valid and would switch shuffling on if it were read; the other values are
  // not numbers and would cause a failure. A wrong read therefore shows up either way.
  const Env bad = {{"CHECKRUN_CHECK_SHUFFLE", "1"},
                   {"CHECKRUN_CHECK_SHUFFLE_SEED", "x"},
                   {"CHECKRUN_CHECK_TIME_UNIT", "x"},
                   {"CHECKRUN_CHECK_TIME_INTEGRATION", "x"},
                   {"CHECKRUN_CHECK_TIME_DOC", "x"}};
  // The gate is shut and no time option is given, so neither group of variables may have any
  // effect.
  EXPECT_EQ(parse({}, bad), ParseOutcome(RunnerOptions{}));
  RunnerOptions seeded;
  seeded.shuffle = true;
  seeded.shuffle_seed = 1;
  // The gate is open, but the seed comes from the option and no time reporting is asked for, so
  // the bad seed and the bad durations both go unread.
  EXPECT_EQ(parse({"-Z", "unstable-options", "--shuffle", "--shuffle-seed=1"}, with_gate(bad)),
            ParseOutcome(seeded));
  // The gate is open and no seed option is given, so the seed variable is read and its "x" fails.
  // This checks the kind of outcome; the exact messages are covered by
  // ReportsBadSettingsAsFailures.
  EXPECT_TRUE(
      std::holds_alternative<SettingFailure>(parse({"-Z", "unstable-options"}, with_gate(bad))));
  // The seed option takes the bad seed variable out of play, so the failure has to come from the
  // durations that --report-time causes to be read.
  EXPECT_TRUE(std::holds_alternative<SettingFailure>(
      parse({"-Z", "unstable-options", "--shuffle-seed=1", "--report-time"}, with_gate(bad))));
}

// One row of the colour decision: the three inputs in the order use_color takes them, then the
// expected answer.
struct ColorChoiceCase {
  ColorChoice choice;
  bool capture_on;
  bool tty;
  bool want;
};

// Auto is listed with all four combinations of capture and terminal, and gives colour only when
// both are true. Never and Always are tried with both true and both false, enough to show that
// they do not simply follow those inputs.
constexpr ColorChoiceCase COLOR_CHOICE_CASES[] = {
    {ColorChoice::Never, true, true, false},   {ColorChoice::Never, false, false, false},
    {ColorChoice::Always, false, false, true}, {ColorChoice::Always, true, true, true},
    {ColorChoice::Auto, true, true, true},     {ColorChoice::Auto, false, true, false},
    {ColorChoice::Auto, true, false, false},   {ColorChoice::Auto, false, false, false},
};

TEST(UseColor, FollowsChoiceCaptureAndTerminal) {
  for (const ColorChoiceCase& c : COLOR_CHOICE_CASES) {
    // Packs the row into one number: the remainder after dividing by 4 holds capture (2) and
    // terminal (1), and the quotient is the choice. A remainder of 3 means that both were on.
    SCOPED_TRACE(static_cast<int>(c.choice) * 4 + c.capture_on * 2 + c.tty);
    EXPECT_EQ(use_color(c.choice, c.capture_on, c.tty), c.want);
  }
}

}  // namespace
}  // namespace checkrun
