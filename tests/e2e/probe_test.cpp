// End-to-end tests of the runner: a check program with known checks run as a child process,
// its standard output, standard error and exit status compared byte for byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {
namespace {

using namespace testsupport;

const std::string NOTE =
    "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n";
const std::string GATE = "SCENERY_CHECK_UNSTABLE=1";

ChildResult probe(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  Stream mode = Stream::Pipe) {
  return run_program(E2E_PROBE_PATH, "probe", args, env, mode);
}

std::string result_line(const std::string& verdict, int passed, int failed, int ignored,
                        int filtered) {
  return "\ntest result: " + verdict + ". " + std::to_string(passed) + " passed; " +
         std::to_string(failed) + " failed; " + std::to_string(ignored) + " ignored; 0 measured; " +
         std::to_string(filtered) + " filtered out; finished in X.XXs\n\n";
}

std::string failure_text(const std::string& thread, const std::string& message, bool note) {
  return "\nthread '" + thread + "' (TID) failed at tests/programs/probe_main.cpp:L:C:\n" +
         message + "\n" + (note ? NOTE : "");
}

const std::string FAILS_MESSAGE = "assertion `left == right` failed\n  left: 2\n right: 3";

void expect_exit(const ChildResult& r, int status) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, status);
}

// ---------------------------------------------------------------------------------------------
// Command line

struct MessageCase {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string message;
};

// Every option error: "error: MESSAGE" on standard error, nothing on standard output, 101.
TEST(ProbeOptions, EveryOptionMessage) {
  const std::string dev = " is only accepted on the development channel with -Z unstable-options";
  const MessageCase cases[] = {
      {{"--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"-qx"}, {}, "Unrecognized option: 'x'"},
      {{"--exact=1"}, {}, "Option 'exact' does not take an argument"},
      {{"--color"}, {}, "Argument to option 'color' missing"},
      {{"--help", "--help"}, {}, "Option 'help' given more than once"},
      {{"-h", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
      {{"-Z", "unstable-options"},
       {},
       "the option `Z` is only accepted on the development channel (set SCENERY_CHECK_UNSTABLE to "
       "enable it)"},
      {{"-Zother"}, {GATE}, "Unrecognized option to `Z`"},
      {{"--force-run-in-process"}, {}, "the \"--force-run-in-process\" flag" + dev},
      {{"--exclude-expected-failures"}, {}, "the \"--exclude-expected-failures\" flag" + dev},
      {{"--fail-fast"}, {}, "the \"--fail-fast\" flag" + dev},
      {{"--report-time"}, {}, "the \"--report-time\" flag" + dev},
      {{"--ensure-time"}, {}, "the \"--ensure-time\" flag" + dev},
      {{"--shuffle"}, {}, "the \"--shuffle\" flag" + dev},
      {{"--shuffle-seed", "abc"}, {}, "the \"--shuffle-seed\" option" + dev},
      {{"-Z", "unstable-options", "--shuffle-seed", "abc"},
       {GATE},
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {{"-Zunstable-options", "--shuffle-seed="},
       {GATE},
       "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
       "string)"},
      {{"-Zunstable-options", "--shuffle-seed=18446744073709551616"},
       {GATE},
       "argument for --shuffle-seed must be a number (error: number too large to fit in target "
       "type)"},
      {{"--include-ignored", "--ignored"},
       {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads="},
       {},
       "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
       "string)"},
      {{"--test-threads", "-1"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--color=blue"}, {}, "argument for --color must be auto, always, or never (was blue)"},
      {{"--format=xml"},
       {},
       "argument for --format must be pretty, terse, json or junit (was xml)"},
      {{"--format", "json"}, {}, "the \"json\" format" + dev},
      {{"--format=junit"}, {}, "the \"junit\" format" + dev},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.message);
    const ChildResult r = probe(c.args, c.env);
    expect_exit(r, 101);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: " + c.message + "\n");
  }
}

// Bad environment values stop the runner with a failure text of the main thread, before
// anything is written to standard output; the thread-count variable only in a run.
TEST(ProbeOptions, BadSettingsFailOnTheMainThread) {
  const MessageCase cases[] = {
      {{"-Zunstable-options"},
       {GATE, "SCENERY_CHECK_SHUFFLE_SEED=abc"},
       "SCENERY_CHECK_SHUFFLE_SEED is `abc`, should be a number"},
      {{"-Zunstable-options", "--report-time"},
       {GATE, "SCENERY_CHECK_TIME_UNIT=200,100"},
       "Test execution warn time should be less or equal to the critical time"},
      {{"passes"},
       {"SCENERY_CHECK_THREADS=0"},
       "SCENERY_CHECK_THREADS is `0`, should be a positive integer"},
      {{"passes"},
       {"SCENERY_CHECK_THREADS=many"},
       "SCENERY_CHECK_THREADS is `many`, should be a positive integer"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.message);
    const ChildResult r = probe(c.args, c.env);
    expect_exit(r, 101);
    EXPECT_EQ(r.out, "");
    const std::string err = normalise(r.err);
    EXPECT_TRUE(err.starts_with("\nthread 'main' (TID) failed at runner/")) << err;
    EXPECT_TRUE(err.ends_with(":L:C:\n" + c.message + "\n" + NOTE)) << err;
  }
  const ChildResult listed = probe({"--list", "passes"}, {"SCENERY_CHECK_THREADS=0"});
  expect_exit(listed, 0);
  EXPECT_EQ(listed.out, "probe::passes: test\n\n1 test, 0 benchmarks\n");
}

// The help text on standard output, status 0, whatever valid options come with it: the golden
// text with the program's own name in the usage line.
TEST(ProbeOptions, HelpText) {
  std::string want = golden("help.txt");
  const std::string usage = "Usage: scenery-bake ";
  ASSERT_TRUE(want.starts_with(usage));
  want.replace(0, usage.size(), "Usage: probe ");
  for (const auto& args : {std::vector<std::string>{"--help"},
                           {"-h", "--exact", "--logfile", "x"},
                           {"--h"},
                           {"-qh"}}) {
    SCOPED_TRACE(args.front());
    const ChildResult r = probe(args);
    expect_exit(r, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, want);
  }
}

// ---------------------------------------------------------------------------------------------
// Runs with one worker

// Passing checks, one worker: a line per check in registry order and the result line; what
// the checks printed stays captured.
TEST(ProbeRun, PrettyOneWorker) {
  const ChildResult r = probe({"--test-threads=1", "passes", "prints", "starts_thread"});
  expect_exit(r, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(normalise(r.out),
            "\nrunning 3 tests\n"
            "test probe::passes ... ok\n"
            "test probe::prints ... ok\n"
            "test probe::starts_thread ... ok\n" +
                result_line("ok", 3, 0, 0, 6));
}

// A failing check: its line says FAILED, the failures section shows its captured failure text
// with the one-time note, and the status is 101.
TEST(ProbeRun, PrettyFailure) {
  const ChildResult r = probe({"--test-threads", "1", "fails", "passes"});
  expect_exit(r, 101);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(normalise(r.out),
            "\nrunning 2 tests\n"
            "test probe::fails ... FAILED\n"
            "test probe::passes ... ok\n"
            "\nfailures:\n\n"
            "---- probe::fails stdout ----\n" +
                failure_text("probe::fails", FAILS_MESSAGE, true) +
                "\n"
                "\nfailures:\n"
                "    probe::fails\n" +
                result_line("FAILED", 1, 1, 0, 7));
}

// Terse: a mark per passed check, a line per failed one, then the same sections.
TEST(ProbeRun, TerseWithFailure) {
  const ChildResult r = probe({"-q", "--test-threads=1", "passes", "fails", "prints"});
  expect_exit(r, 101);
  EXPECT_EQ(normalise(r.out),
            "\nrunning 3 tests\n"
            "probe::fails --- FAILED\n"
            "..\nfailures:\n\n"
            "---- probe::fails stdout ----\n" +
                failure_text("probe::fails", FAILS_MESSAGE, true) +
                "\n"
                "\nfailures:\n"
                "    probe::fails\n" +
                result_line("FAILED", 2, 1, 0, 6));
}

// --show-output: the successes section with what passed checks (and threads they started)
// printed, names sorted.
TEST(ProbeRun, ShowOutput) {
  const ChildResult r =
      probe({"--test-threads=1", "--show-output", "starts_thread", "passes", "prints"});
  expect_exit(r, 0);
  EXPECT_EQ(normalise(r.out),
            "\nrunning 3 tests\n"
            "test probe::passes ... ok\n"
            "test probe::prints ... ok\n"
            "test probe::starts_thread ... ok\n"
            "\nsuccesses:\n\n"
            "---- probe::prints stdout ----\nprinted to stdout\nprinted to stderr\n\n"
            "---- probe::starts_thread stdout ----\nprinted by a started thread\n\n"
            "\nsuccesses:\n"
            "    probe::passes\n"
            "    probe::prints\n"
            "    probe::starts_thread\n" +
                result_line("ok", 3, 0, 0, 6));
}

// Capture off: the checks' printing goes straight to the streams, in between report lines.
TEST(ProbeRun, NoCapture) {
  const MessageCase ways[] = {
      {{"--no-capture"}, {}, "--no-capture"},
      {{"--nocapture"}, {}, "--nocapture"},
      {{}, {"SCENERY_CHECK_NOCAPTURE="}, "empty variable"},
      {{}, {"SCENERY_CHECK_NOCAPTURE=yes"}, "variable"},
  };
  for (const MessageCase& way : ways) {
    SCOPED_TRACE(way.message);
    std::vector<std::string> args = way.args;
    args.insert(args.end(), {"--test-threads=1", "prints", "fails"});
    const ChildResult r = probe(args, way.env);
    expect_exit(r, 101);
    EXPECT_EQ(normalise(r.out),
              "\nrunning 2 tests\n"
              "test probe::fails ... FAILED\n"
              "test probe::prints ... printed to stdout\nok\n"
              "\nfailures:\n"
              "\nfailures:\n"
              "    probe::fails\n" +
                  result_line("FAILED", 1, 1, 0, 7));
    EXPECT_EQ(normalise(r.err),
              failure_text("probe::fails", FAILS_MESSAGE, true) + "printed to stderr\n");
  }
  // "0" keeps capture on.
  const ChildResult on = probe({"--test-threads=1", "prints"}, {"SCENERY_CHECK_NOCAPTURE=0"});
  EXPECT_EQ(on.err, "");
}

// A failure after the check's result was sent: the check fails with the after-success note,
// and the failure text of the late failure goes to standard error. With more than one worker
// too, where a worker without exit work left is joined only after its result was reported.
TEST(ProbeRun, FailureAfterReportingSuccess) {
  for (const char* threads : {"--test-threads=1", "--test-threads=2"}) {
    SCOPED_TRACE(threads);
    const ChildResult r = probe({threads, "after_success"});
    expect_exit(r, 101);
    EXPECT_EQ(normalise(r.out),
              "\nrunning 1 test\n"
              "test probe::after_success ... FAILED\n"
              "\nfailures:\n\n"
              "---- probe::after_success stdout ----\n"
              "note: check thread failed after reporting success\n"
              "\nfailures:\n"
              "    probe::after_success\n" +
                  result_line("FAILED", 0, 1, 0, 8));
    EXPECT_EQ(normalise(r.err),
              failure_text("probe::after_success", "releasing the check's resources failed", true));
  }
}

// --bench without --test: every selected check reported ignored, none run.
TEST(ProbeRun, BenchIgnoresEveryCheck) {
  const ChildResult r = probe({"--bench", "--test-threads=1", "fails", "sleeps_forever"});
  expect_exit(r, 0);
  EXPECT_EQ(normalise(r.out),
            "\nrunning 2 tests\n"
            "test probe::fails ... ignored\n"
            "test probe::sleeps_forever ... ignored\n" +
                result_line("ok", 0, 0, 2, 7));
  const ChildResult both = probe({"--bench", "--test", "--test-threads=1", "passes"});
  EXPECT_EQ(normalise(both.out),
            "\nrunning 1 test\ntest probe::passes ... ok\n" + result_line("ok", 1, 0, 0, 8));
}

// Nothing selected: running 0 tests, the result line, status 0.
TEST(ProbeRun, NothingSelected) {
  const ChildResult r = probe({"no_such_check"});
  expect_exit(r, 0);
  EXPECT_EQ(normalise(r.out), "\nrunning 0 tests\n" + result_line("ok", 0, 0, 0, 9));
}

// A seed shows in the first line, and the same seed gives the same order.
TEST(ProbeRun, ShuffleSeedIsReported) {
  const std::vector<std::string> args = {
      "-Zunstable-options",    "--shuffle-seed=42", "--test-threads=1",
      "--skip=sleeps_forever", "--skip=slow",       "--skip=fails",
      "--skip=after",          "--skip=stack",      "--skip=aborts"};
  const ChildResult first = probe(args, {GATE});
  const ChildResult second = probe(args, {GATE});
  expect_exit(first, 0);
  EXPECT_TRUE(first.out.starts_with("\nrunning 3 tests (shuffle seed: 42)\n")) << first.out;
  EXPECT_EQ(normalise(first.out), normalise(second.out));
}

// Workers get a stack of SCENERY_CHECK_MIN_STACK bytes when it holds a number, else 2 MiB.
TEST(ProbeRun, WorkerStackSize) {
  const MessageCase cases[] = {
      {{}, {}, "2097152"},
      {{}, {"SCENERY_CHECK_MIN_STACK=1048576"}, "1048576"},
      {{}, {"SCENERY_CHECK_MIN_STACK=+4194304"}, "4194304"},
      {{}, {"SCENERY_CHECK_MIN_STACK=lots"}, "2097152"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.message);
    const ChildResult r = probe({"--show-output", "--exact", "probe::stack_size"}, c.env);
    expect_exit(r, 0);
    EXPECT_NE(r.out.find("\n---- probe::stack_size stdout ----\nstack: " + c.message + "\n\n"),
              std::string::npos)
        << r.out;
  }
}

// A failure that ends the process at once: what the check had captured goes to standard
// output first, then the failure text to standard error, and the process aborts.
TEST(ProbeRun, AbortShowsCapturedOutputFirst) {
  const rlimit no_core{0, 0};  // the child inherits it: no core file is left behind
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  const ChildResult r = probe({"--test-threads=1", "aborts"});
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_EQ(r.out, "\nrunning 1 test\ntest probe::aborts ... printed before the abort\n");
  EXPECT_EQ(normalise(r.err),
            "\nthread 'probe::aborts' (TID) failed at tests/programs/probe_main.cpp:L:C:\n"
            "std::terminate was called without an active exception\n" +
                NOTE);
}

// ---------------------------------------------------------------------------------------------
// Several workers

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Several workers: the same lines, check lines in completion order; a check still running
// after the (shortened) period is warned about once, before its own line.
TEST(ProbeRun, SeveralWorkersWithLongRunningWarning) {
  const ChildResult r = probe({"--test-threads=4", "passes", "prints", "slow", "starts_thread"});
  expect_exit(r, 0);
  const std::vector<std::string> lines = lines_of(normalise(r.out));
  ASSERT_EQ(lines.size(), 10u) << r.out;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "running 4 tests");
  std::vector<std::string> middle(lines.begin() + 2, lines.begin() + 7);
  const auto warning = std::find(middle.begin(), middle.end(),
                                 "test probe::slow has been running for over 60 seconds");
  const auto slow_line = std::find(middle.begin(), middle.end(), "test probe::slow ... ok");
  EXPECT_NE(warning, middle.end());
  EXPECT_LT(warning, slow_line);
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle,
            (std::vector<std::string>{"test probe::passes ... ok", "test probe::prints ... ok",
                                      "test probe::slow ... ok",
                                      "test probe::slow has been running for over 60 seconds",
                                      "test probe::starts_thread ... ok"}));
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8],
            "test result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 5 filtered out; finished "
            "in X.XXs");
  // The thread-count variable chooses several workers too; one worker never warns.
  const ChildResult by_variable = probe({"slow", "passes"}, {"SCENERY_CHECK_THREADS=+2"});
  EXPECT_NE(by_variable.out.find("has been running for over 60 seconds"), std::string::npos);
  const ChildResult one = probe({"slow", "passes"}, {"SCENERY_CHECK_THREADS=1"});
  EXPECT_EQ(one.out.find("has been running"), std::string::npos);
}

// Fail-fast stops after the first failure: nothing more is started, checks still running are
// not waited for nor reported, and the status is 101.
TEST(ProbeRun, FailFast) {
  const ChildResult one =
      probe({"-Zunstable-options", "--fail-fast", "--test-threads=1", "fails", "passes"}, {GATE});
  expect_exit(one, 101);
  EXPECT_EQ(normalise(one.out),
            "\nrunning 2 tests\n"
            "test probe::fails ... FAILED\n"
            "\nfailures:\n\n"
            "---- probe::fails stdout ----\n" +
                failure_text("probe::fails", FAILS_MESSAGE, true) +
                "\n"
                "\nfailures:\n"
                "    probe::fails\n" +
                result_line("FAILED", 0, 1, 0, 7));

  // sleeps_forever would keep a run waiting for an hour.
  const ChildResult several = probe(
      {"-Zunstable-options", "--fail-fast", "--test-threads=2", "sleeps_forever", "fails"}, {GATE});
  expect_exit(several, 101);
  EXPECT_EQ(normalise(several.out),
            "\nrunning 2 tests\n"
            "test probe::fails ... FAILED\n"
            "\nfailures:\n\n"
            "---- probe::fails stdout ----\n" +
                failure_text("probe::fails", FAILS_MESSAGE, true) +
                "\n"
                "\nfailures:\n"
                "    probe::fails\n" +
                result_line("FAILED", 0, 1, 0, 7));
}

// Thread creation refused for lack of resources: the checks run on the main thread, which
// the failure text then names. Any other refusal stops the runner.
TEST(ProbeRun, RefusedThreads) {
  const ChildResult eagain =
      probe({"--test-threads=2", "fails", "passes"}, {"PROBE_REFUSE_THREADS=11"});
  expect_exit(eagain, 101);
  EXPECT_EQ(normalise(eagain.out),
            "\nrunning 2 tests\n"
            "test probe::fails ... FAILED\n"
            "test probe::passes ... ok\n"
            "\nfailures:\n\n"
            "---- probe::fails stdout ----\n" +
                failure_text("main", FAILS_MESSAGE, true) +
                "\n"
                "\nfailures:\n"
                "    probe::fails\n" +
                result_line("FAILED", 1, 1, 0, 7));

  const ChildResult eperm = probe({"--test-threads=1", "passes"}, {"PROBE_REFUSE_THREADS=1"});
  expect_exit(eperm, 101);
  EXPECT_EQ(eperm.out, "\nrunning 1 test\ntest probe::passes ... ");
  const std::string err = normalise(eperm.err);
  EXPECT_TRUE(err.starts_with("\nthread 'main' (TID) failed at runner/")) << err;
  EXPECT_TRUE(err.ends_with(
      ":L:C:\nfailed to spawn thread to run test: Operation not permitted (os error 1)\n" + NOTE))
      << err;
}

// ---------------------------------------------------------------------------------------------
// Log file and listing

class ProbeFiles : public ::testing::Test {
 protected:
  static std::string read(const std::filesystem::path& p) { return read_file(p); }
  TempDir tmp_;
  const std::filesystem::path& dir_ = tmp_.path();
};

// The log file: a line per result, with times when they are reported; the deprecation warning
// on standard error without a line end.
TEST_F(ProbeFiles, LogFile) {
  const std::string log = (dir_ / "run.log").string();
  const ChildResult r =
      probe({"--logfile", log, "--test-threads=1", "fails", "passes", "after_success"});
  expect_exit(r, 101);
  EXPECT_TRUE(
      r.err.starts_with("warning: `--logfile` is deprecated\nthread 'probe::after_success'"))
      << r.err;
  EXPECT_EQ(read(log),
            "failed: check thread failed after reporting success probe::after_success\n"
            "failed probe::fails\n"
            "ok probe::passes\n");

  const ChildResult timed = probe(
      {"-Zunstable-options", "--report-time", "--logfile=" + log, "--test-threads=1", "passes"},
      {GATE});
  expect_exit(timed, 0);
  EXPECT_EQ(timed.err, "warning: `--logfile` is deprecated");
  EXPECT_EQ(normalise(read(log)), "ok probe::passes <X.XXXs>\n");
  EXPECT_EQ(normalise(timed.out), "\nrunning 1 test\ntest probe::passes ... ok <X.XXXs>\n" +
                                      result_line("ok", 1, 0, 0, 8));

  const ChildResult unwritable =
      probe({"--logfile", (dir_ / "no/such/dir.log").string(), "passes"});
  expect_exit(unwritable, 101);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err,
            "warning: `--logfile` is deprecated"
            "error: io error when listing tests: No such file or directory (os error 2)\n");
}

// --list in each format, with its log file.
TEST_F(ProbeFiles, ListInEachFormat) {
  const std::string log = (dir_ / "list.log").string();
  const ChildResult pretty = probe({"--list", "--logfile", log, "pass", "prints"});
  expect_exit(pretty, 0);
  EXPECT_EQ(pretty.out, "probe::passes: test\nprobe::prints: test\n\n2 tests, 0 benchmarks\n");
  EXPECT_EQ(pretty.err, "warning: `--logfile` is deprecated");
  EXPECT_EQ(read(log), "test probe::passes\ntest probe::prints\n");

  const ChildResult junit =
      probe({"-Zunstable-options", "--format=junit", "--list", "passes"}, {GATE});
  EXPECT_EQ(junit.out, "probe::passes: test\n\n1 test, 0 benchmarks\n");
  const ChildResult terse = probe({"--list", "-q", "pass", "prints"});
  EXPECT_EQ(terse.out, "probe::passes: test\nprobe::prints: test\n");
  const ChildResult none = probe({"--list", "nothing"});
  EXPECT_EQ(none.out, "0 tests, 0 benchmarks\n");

  const ChildResult json = probe(
      {"-Zunstable-options", "--format", "json", "--list", "--exact", "probe::fails"}, {GATE});
  expect_exit(json, 0);
  EXPECT_EQ(json.out,
            "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
            "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"probe::fails\", "
            "\"ignore\": false, "
            "\"ignore_message\": \"\", \"source_path\": \"tests/programs/probe_main.cpp\", "
            "\"start_line\": 41, "
            "\"start_col\": 6, \"end_line\": 41, \"end_col\": 11 }\n"
            "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 0, "
            "\"total\": 1, "
            "\"ignored\": 0 }\n");
}

// ---------------------------------------------------------------------------------------------
// Standard output that is closed or fails

// Closed at start: reopened on the null device, so the run succeeds.
TEST(ProbeStdout, ClosedAtStartStillRuns) {
  const ChildResult r = probe({"passes", "prints"}, {}, Stream::Closed);
  expect_exit(r, 0);
  EXPECT_EQ(r.err, "");
}

// A full device or a pipe without reader: the first report write fails, the error line goes
// to standard error, status 101, and no signal ends the process. Likewise for a listing.
TEST(ProbeStdout, FailingWritesEndTheRunWithTheErrorLine) {
  for (const bool list : {false, true}) {
    for (const auto& [mode, description] :
         {std::pair{Stream::DevFull, std::string("No space left on device (os error 28)")},
          std::pair{Stream::BrokenPipe, std::string("Broken pipe (os error 32)")}}) {
      SCOPED_TRACE(description + (list ? " list" : " run"));
      std::vector<std::string> args = {"passes", "fails"};
      if (list) args.push_back("--list");
      const ChildResult r = probe(args, {}, mode);
      expect_exit(r, 101);
      EXPECT_EQ(r.err, "error: io error when listing tests: " + description + "\n");
    }
  }
}

}  // namespace
}  // namespace e2e
