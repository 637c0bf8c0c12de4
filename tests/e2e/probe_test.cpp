// End-to-end tests of the runner on the probe, a check program with known checks run as a child
// process: what a golden cannot say. The bytes of its runs (each format, failures, capture on
// and off, listings, log files, settings errors, refused threads, fail-fast) are goldens of the
// capture's case list, scripts/capture_outputs.sh; here are the option messages as a table, the
// help text beside its golden, the abort's signal, the order of a run with several workers and
// its long-running warning, and standard output closed or failing.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/normalise.hpp"

namespace e2e {
namespace {

using namespace testsupport;

const std::string GATE = "SCENERY_CHECK_UNSTABLE=1";

ChildResult probe(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  Stream mode = Stream::Pipe) {
  return run_program(E2E_PROBE_PATH, "probe", args, env, mode);
}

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

// A failure that ends the process at once (its bytes are the golden e2e_probe/aborts): the
// process ends by SIGABRT itself.
TEST(ProbeRun, AbortEndsByTheSignal) {
  const rlimit no_core{0, 0};  // the child inherits it: no core file is left behind
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  const ChildResult r = probe({"--test-threads=1", "aborts"});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGABRT);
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
