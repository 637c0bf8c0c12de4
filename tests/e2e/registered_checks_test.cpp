// Programs of self-registering checks, run as child processes: names and order, duplicate names,
// relative source paths, the positions and messages of failing steps, and the linked main.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace {

// This is the path as failure texts print it, relative to the source root; the expected texts add
// a colon and the line and column to it.
constexpr std::string_view STEPS = "tests/programs/registered_checks_steps.cpp";

// Callers give just the arguments: the program's path goes in front of them as the child's argv[0]
// and is also the file to run. The vector is taken by value, so the insertion leaves the caller's
// list alone.
testsupport::ChildResult run(const char* program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  testsupport::ChildSpec spec;
  spec.path = program;
  spec.args = std::move(args);
  // Both settings are passed without a value, so that one left in the shell that starts the tests
  // cannot reach the child. A backtrace setting would replace the closing note that
  // DuplicateNameStopsTheProgram compares, and a thread setting could change how the checks run.
  spec.env = testsupport::environment_with(
      {{"CHECKRUN_BACKTRACE", std::nullopt}, {"CHECKRUN_CHECK_THREADS", std::nullopt}});
  return testsupport::run_child(spec);
}

// Every registered check of the linked program, in byte order of the names whatever the order
// of the files and of the checks in them, each module named after its file or its
// CHECKRUN_MODULE.
TEST(RegisteredChecks, ListedByNameInByteOrder) {
  // The terse form lists the names with no line of totals after them, so the whole output can be
  // compared.
  const auto r = run(REGISTERED_CHECKS_PATH, {"--list", "--format", "terse"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  // Byte order puts capitals before small letters: `Beta` (B is 0x42) comes before `alpha` (a is
  // 0x61). The list has 3 names from the named module and 17 from the steps program; a check added
  // to either changes this list and the counts in LinkedMainRunsThem.
  EXPECT_EQ(r.out,
            "named::module::Beta: test\n"
            "named::module::alpha: test\n"
            "named::module::zeta: test\n"
            "registered_checks_steps::check_eq_at_its_call: test\n"
            "registered_checks_steps::check_some_at_its_call: test\n"
            "registered_checks_steps::check_true_at_its_call: test\n"
            "registered_checks_steps::check_value_at_its_call: test\n"
            "registered_checks_steps::eq_fails: test\n"
            "registered_checks_steps::exception_escapes: test\n"
            "registered_checks_steps::ge_fails: test\n"
            "registered_checks_steps::gt_fails: test\n"
            "registered_checks_steps::le_fails: test\n"
            "registered_checks_steps::lt_fails: test\n"
            "registered_checks_steps::ne_fails: test\n"
            "registered_checks_steps::near_fails: test\n"
            "registered_checks_steps::no_throw_fails: test\n"
            "registered_checks_steps::steps_that_hold: test\n"
            "registered_checks_steps::throws_another_type: test\n"
            "registered_checks_steps::throws_nothing: test\n"
            "registered_checks_steps::true_fails: test\n");
}

// The linked main runs the checks as any check program does: arguments, report, exit status.
TEST(RegisteredChecks, LinkedMainRunsThem) {
  // With --exact each filter must equal a whole name, and a check is selected when one of the
  // filters matches. Two of the 20 registered checks are selected here, which leaves the 18
  // filtered out below.
  const auto passing = run(REGISTERED_CHECKS_PATH, {"--exact", "named::module::alpha",
                                                    "registered_checks_steps::steps_that_hold"});
  EXPECT_EQ(passing.exit_status, 0) << passing.out << passing.err;
  EXPECT_NE(passing.out.find("\nrunning 2 tests\n"), std::string::npos) << passing.out;
  EXPECT_NE(passing.out.find("test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; "
                             "18 filtered out;"),
            std::string::npos)
      << passing.out;

  // Without --exact the filter matches any part of a name. Nine names contain `fails`, from
  // `eq_fails` to `true_fails`; others that also fail, such as `throws_nothing`, do not contain it
  // and are left out, hence 9 failed and 0 passed.
  const auto failing = run(REGISTERED_CHECKS_PATH, {"fails", "--test-threads", "1"});
  EXPECT_EQ(failing.exit_status, 101);
  EXPECT_NE(failing.out.find("test result: FAILED. 0 passed; 9 failed;"), std::string::npos)
      << failing.out;
}

// Each failing step's failure text: its position (the macro's, or the call's for the plain
// function overloads, relative to the source root) and its message, byte for byte.
TEST(RegisteredChecks, FailureTextsNameTheStepAndItsValues) {
  // The check is named without its module and the position is `line:column` without the file,
  // since the cases share one module and one source file; the loop below adds both.
  struct Case {
    std::string_view check;
    std::string_view position;
    std::string_view message;
  };
  // The positions are tied to the text of the steps program: a line added near its top shifts the
  // numbers below it, and this table must follow. Cases at column 3 report where the macro stands,
  // while the `_at_its_call` ones report a column further along the line, where the plain function
  // is called. For `near_fails` the difference is |1.0 - 1.5| = 0.5, above the tolerance of 0.25.
  const Case cases[] = {
      {"true_fails", "32:3", "assertion failed: std::string(\"abc\").empty()"},
      {"eq_fails", "36:3", "assertion `left == right` failed\n  left: [1, 2]\n right: [1, 3]"},
      {"ne_fails", "40:3", "assertion `left != right` failed\n  left: 3\n right: 3"},
      {"lt_fails", "44:3", "assertion `left < right` failed\n  left: 0\n right: -1"},
      {"le_fails", "48:3", "assertion `left <= right` failed\n  left: \"b\"\n right: \"a\""},
      {"gt_fails", "52:3", "assertion `left > right` failed\n  left: 2.5\n right: 2.5"},
      {"ge_fails", "56:3", "assertion `left >= right` failed\n  left: -5\n right: 4"},
      {"near_fails", "60:3",
       "assertion `left near right` failed: difference 0.5 exceeds tolerance 0.25\n"
       "  left: 1.0\n right: 1.5"},
      {"throws_nothing", "64:3",
       "expected `std::vector<int>(3).at(2)` to throw `std::out_of_range`, but it threw nothing"},
      {"throws_another_type", "68:3",
       "expected `throw std::runtime_error(\"disk full\")` to throw `std::out_of_range`, but it "
       "threw `std::runtime_error`: disk full"},
      {"no_throw_fails", "72:3", "expected `throw 42` not to throw, but it threw `int`"},
      {"check_true_at_its_call", "76:23", "assertion failed: false"},
      {"check_eq_at_its_call", "80:23", "assertion `left == right` failed\n  left: 1\n right: 2"},
      {"check_value_at_its_call", "84:24",
       "took the value of a result that holds an error: \"no disk\""},
      {"check_some_at_its_call", "88:23", "took the value of an optional that holds no value"},
      // An exception escaping a check is reported at the check's own position.
      {"exception_escapes", "91:3",
       "check threw an exception of type `std::invalid_argument`: bad port"},
  };
  // No filter is given, so passing and failing checks run together, and the failures alone make
  // the status 101.
  const auto r = run(REGISTERED_CHECKS_PATH, {"--test-threads", "1"});
  EXPECT_EQ(r.exit_status, 101);
  // Thread ids differ from run to run; they are replaced by the `(TID)` that the expected texts
  // contain.
  const std::string out = testsupport::without_thread_ids(r.out);
  // A relative path has a space before `tests`, so the leading slash in this pattern can match
  // only when some directory precedes it.
  EXPECT_EQ(out.find("/tests/programs/"), std::string::npos) << "an absolute path:\n" << out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const std::string name = "registered_checks_steps::" + std::string(c.check);
    // The expected text runs from the header of the check's output to the line break after the
    // message. That last break matters: without it, a message with extra words at its end would
    // still match.
    const std::string text = "---- " + name + " stdout ----\n\nthread '" + name +
                             "' (TID) failed at " + std::string(STEPS) + ":" +
                             std::string(c.position) + ":\n" + std::string(c.message) + "\n";
    EXPECT_NE(out.find(text), std::string::npos) << "expected:\n" << text << "\nin:\n" << out;
    // The check must also have its own result line, apart from the failure text found above.
    EXPECT_NE(out.find("test " + name + " ... FAILED\n"), std::string::npos);
  }
  EXPECT_NE(out.find("test registered_checks_steps::steps_that_hold ... ok\n"), std::string::npos);
}

// A step's message follows the step's own text; every step has an explicit-position form; a
// value with no debug form shows as its type's name; move-only values come out of check_value
// and check_some.
TEST(RegisteredChecks, MessagesPositionsAndPlaceholders) {
  constexpr std::string_view FILE = "tests/programs/registered_checks_messages.cpp";
  struct Case {
    std::string_view check;
    // The position includes the file here, because the explicit-position cases name files of their
    // own. It is an owning string, since most cases build it by concatenation and a view would be
    // left pointing into a destroyed temporary.
    std::string position;
    std::string_view message;
  };
  // Where the step's message goes depends on the step: after the expression for a truth check,
  // after `failed` and before the values for a comparison, before the difference for `near`, and
  // at the very end for the throwing steps. Explicit positions such as `x.cpp:1:2` are printed as
  // given.
  const Case cases[] = {
      {"true_with_message", std::string(FILE) + ":24:37",
       "assertion failed: 1 > 2: ordering of small numbers"},
      {"eq_with_message", std::string(FILE) + ":26:35",
       "assertion `left == right` failed: after the second batch\n  left: 2\n right: 3"},
      {"ge_with_message", std::string(FILE) + ":28:35",
       "assertion `left >= right` failed: size\n  left: 2\n right: 3"},
      {"near_with_message", std::string(FILE) + ":30:37",
       "assertion `left near right` failed: speed: difference 0.5 exceeds tolerance 0.25\n"
       "  left: 1.0\n right: 1.5"},
      {"throws_with_message", std::string(FILE) + ":32:39",
       "expected `(void)0` to throw `std::out_of_range`, but it threw nothing: bounds"},
      {"no_throw_with_message", std::string(FILE) + ":34:41",
       "expected `throw 7` not to throw, but it threw `int`: quiet"},
      {"ne_at_explicit_position", "x.cpp:1:2",
       "assertion `left != right` failed\n  left: 4\n right: 4"},
      {"lt_at_explicit_position_with_message", "y.cpp:3:4",
       "assertion `left < right` failed: order\n  left: 3\n right: 2"},
      {"no_debug_form", std::string(FILE) + ":44:33",
       "assertion `left == right` failed\n  left: <net::Endpoint>\n right: <net::Endpoint>"},
  };
  const auto r = run(REGISTERED_CHECKS_MESSAGES_PATH, {"--test-threads", "1"});
  EXPECT_EQ(r.exit_status, 101);
  const std::string out = testsupport::without_thread_ids(r.out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const std::string name = "registered_checks_messages::" + std::string(c.check);
    const std::string text = "---- " + name + " stdout ----\n\nthread '" + name +
                             "' (TID) failed at " + c.position + ":\n" + std::string(c.message) +
                             "\n";
    EXPECT_NE(out.find(text), std::string::npos) << "expected:\n" << text << "\nin:\n" << out;
  }
  EXPECT_NE(out.find("test registered_checks_messages::move_only_values ... ok\n"),
            std::string::npos)
      << out;
  // The nine failures are the nine cases of the table and the one pass is `move_only_values`, so a
  // check added to that program must be counted here too.
  EXPECT_NE(out.find("test result: FAILED. 1 passed; 9 failed;"), std::string::npos) << out;
}

// A program's own main may name its settings with a prefix of its own: the runner then reads
// those variables and no others, and its help text and messages name them.
TEST(RegisteredChecks, SettingsPrefixOfTheProgram) {
  const auto with_env = [](std::vector<std::string> args,
                           std::vector<std::pair<std::string, std::string>> env) {
    args.insert(args.begin(), SETTINGS_PREFIX_PATH);
    testsupport::ChildSpec spec;
    spec.path = SETTINGS_PREFIX_PATH;
    spec.args = std::move(args);
    std::vector<std::pair<std::string, std::optional<std::string>>> changes = {
        {"CHECKRUN_BACKTRACE", std::nullopt},
        {"CHECKRUN_CHECK_THREADS", std::nullopt},
        {"PORTCHECK_BACKTRACE", std::nullopt},
        {"PORTCHECK_CHECK_THREADS", std::nullopt},
        {"PORTCHECK_CHECK_UNSTABLE", std::nullopt}};
    for (auto& [name, value] : env) changes.emplace_back(name, value);
    spec.env = testsupport::environment_with(changes);
    return testsupport::run_child(spec);
  };
  const std::string note =
      "note: run with `PORTCHECK_BACKTRACE=1` environment variable to display a backtrace\n";

  const auto bad_threads = with_env({}, {{"PORTCHECK_CHECK_THREADS", "0"}});
  EXPECT_EQ(bad_threads.exit_status, 101);
  EXPECT_EQ(testsupport::normalise(
                bad_threads.err,
                {.times = false, .thread_ids = true, .positions_after = "runner_main.cpp"}),
            "\nthread 'main' (TID) failed at runner/run/runner_main.cpp:L:C:\n"
            "PORTCHECK_CHECK_THREADS is `0`, should be a positive integer\n" +
                note);

  // An argument that is not UTF-8 fails before the run, already under the program's prefix.
  const auto bad_argument = with_env({"\xFF"}, {});
  EXPECT_EQ(bad_argument.exit_status, 101);
  EXPECT_EQ(testsupport::normalise(bad_argument.err,
                                   {.times = false,
                                    .thread_ids = true,
                                    .positions_after = "runner/check/process_start.cpp"}),
            "\nthread 'main' (TID) failed at runner/check/process_start.cpp:L:C:\n"
            "took the value of a result that holds an error: \"\\xFF\"\n" +
                note);

  // The runner's default prefix is not read.
  const auto other_prefix = with_env({"passes"}, {{"CHECKRUN_CHECK_THREADS", "0"}});
  EXPECT_EQ(other_prefix.exit_status, 0) << other_prefix.err;

  const auto failing = with_env({"fails"}, {{"CHECKRUN_BACKTRACE", "1"}});
  EXPECT_EQ(failing.exit_status, 101);
  EXPECT_NE(failing.out.find("right: 3\n" + note), std::string::npos) << failing.out;
  const auto traced = with_env({"fails"}, {{"PORTCHECK_BACKTRACE", "1"}});
  EXPECT_NE(traced.out.find("right: 3\nstack backtrace:\n"), std::string::npos) << traced.out;

  const auto gate = with_env({"-Z", "unstable-options"}, {});
  EXPECT_EQ(gate.err,
            "error: the option `Z` is only accepted on the development channel (set "
            "PORTCHECK_CHECK_UNSTABLE to enable it)\n");

  const auto help = with_env({"--help"}, {});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("PORTCHECK_CHECK_TIME_UNIT"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("CHECKRUN_"), std::string::npos) << help.out;
}

// Two checks of one name stop the program before anything runs, naming both places.
TEST(RegisteredChecks, DuplicateNameStopsTheProgram) {
  // Listing runs no checks, yet it fails as well and prints nothing on standard output, so the
  // names are compared before the list is written.
  const auto r = run(REGISTERED_CHECKS_TWIN_PATH, {"--list"});
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_EQ(r.out, "");
  // Only positions after the registration source are masked. The 7:1 and 6:1 of the two check
  // programs stay in the text and are compared exactly.
  const std::string err = testsupport::normalise(
      r.err,
      {.times = false, .thread_ids = true, .positions_after = "runner/check/registration.cpp"});
  EXPECT_EQ(err,
            "\nthread 'main' (TID) failed at runner/check/registration.cpp:L:C:\n"
            "two checks are named `named::module::alpha`: one at "
            "tests/programs/registered_checks_named.cpp:7:1, one at "
            "tests/programs/registered_checks_twin.cpp:6:1\n"
            "note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\n");
}

// A name that is not text (here a row label with a line feed) stops the program before anything
// is listed or run, naming the check's place and the name's debug form.
TEST(RegisteredChecks, NameThatIsNotTextStopsTheProgram) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, std::vector<std::string>{"--format", "json"}}) {
    const auto r = run(REGISTERED_CHECKS_ODD_NAME_PATH, args);
    EXPECT_EQ(r.exit_status, 101);
    EXPECT_EQ(r.out, "");
    const std::string err = testsupport::normalise(
        r.err,
        {.times = false, .thread_ids = true, .positions_after = "runner/check/registration.cpp"});
    EXPECT_EQ(
        err,
        "\nthread 'main' (TID) failed at runner/check/registration.cpp:L:C:\n"
        "the check at tests/programs/registered_checks_odd_name.cpp:13:1 is named "
        "\"names::rows::line\\nfeed\", which is not text: a name is UTF-8 without control "
        "characters\n"
        "note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\n");
  }
}

// A program with its own main mixes a hand-written registry in, sorted together.
TEST(RegisteredChecks, HandWrittenRegistryMixesIn) {
  const auto r = run(REGISTERED_CHECKS_MIXED_PATH, {"--list", "--format", "terse"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // `a::first` and `named::module::middle` are not among the names of the first listing. `middle`
  // lands between `alpha` and `zeta`, which shows one sort over both sources and not one list put
  // after the other.
  EXPECT_EQ(r.out,
            "a::first: test\n"
            "named::module::Beta: test\n"
            "named::module::alpha: test\n"
            "named::module::middle: test\n"
            "named::module::zeta: test\n");
}

}  // namespace
