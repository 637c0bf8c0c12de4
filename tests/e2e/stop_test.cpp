// Runs that stop short, on the built stop probe: checks that crash together are each reported,
// a crash on a thread a check started is that check's, an interrupt finishes every report, and a
// hung check shows where it hangs.
// GCC 12 reports a member of <regex>'s automaton as maybe uninitialised when this file is built
// with AddressSanitizer: a false positive inside the library's code, silenced for this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {
namespace {

using namespace testsupport;
using namespace std::chrono_literals;

#define SKIP_WHEN_SANITIZED() \
  if (SANITIZED) GTEST_SKIP() << "the runner leaves signals to the sanitizer in this build"

const std::string PROBE = E2E_STOP_PROBE_PATH;
const std::string SOURCE = "tests/programs/stop_probe_main.cpp";
const std::string NOTE =
    "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n";
constexpr int REGISTRY_SIZE = 27;

struct ProbeRun {
  ChildResult result;
  std::string log;
};

ProbeRun run_probe(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   const std::vector<ChildSpec::SignalAt>& signals = {}) {
  TempDir dir;
  const std::string log = dir.file("run.log");
  ChildSpec spec;
  spec.path = PROBE;
  spec.args = {"stop", "-Zunstable-options", "--logfile", log};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = base_environment();
  spec.env.push_back("SCENERY_CHECK_UNSTABLE=1");
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.signals = signals;
  spec.timeout = 30s;
  ProbeRun run{run_child(spec), {}};
  if (std::filesystem::exists(log)) run.log = read_file(log);
  return run;
}

// Times, thread ids and how long an interrupted check ran masked.
std::string masked(const std::string& text) {
  return normalise(text, {.exec_times = true, .waits = true});
}

const std::string DEPRECATED = "warning: `--logfile` is deprecated";

std::string summary(int passed, int failed, int filtered) {
  return "\ntest result: FAILED. " + std::to_string(passed) + " passed; " + std::to_string(failed) +
         " failed; 0 ignored; 0 measured; " + std::to_string(filtered) +
         " filtered out; finished in X.XXs\n\n";
}

// The signal named by the first failure text on standard error; 0 when there is none.
int first_reported_signal(const std::string& err) {
  static const std::regex signal("received signal SIG[A-Z]+ \\(([0-9]+),");
  std::smatch match;
  if (!std::regex_search(err, match, signal)) return 0;
  return std::stoi(match[1]);
}

// Checks that crash at the same moment on several workers: each is reported with its own signal,
// the report is finished once, and the process ends by the signal of the crash reported first.
// Repeated, since the fault that once lost the report was a race.
// A check whose thread the machine's load holds back past the report's short wait after the
// last crash (so that its crash comes after the report) is named among the checks that did not
// run instead; nothing else may become of it, and at least half of the runs must see every
// crash.
TEST(Stop, ChecksCrashingTogetherAreEachReported) {
  SKIP_WHEN_SANITIZED();
  struct Case {
    int workers;
    std::vector<std::string> checks;
    int runs;
  };
  const Case cases[] = {
      {2, {"fpe", "segv"}, 200},
      {4, {"fpe", "segv"}, 50},
      {4, {"fpe", "ill", "segv"}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.checks.size()) +
                 " crashing");
    std::vector<std::string> args = {"--test-threads=" + std::to_string(c.workers), "--exact"};
    for (const std::string& check : c.checks) args.push_back("together::" + check);
    const int crashing = static_cast<int>(c.checks.size());
    int whole = 0;             // runs that reported every crash
    std::string first_broken;  // the first run whose report was not sound, shown when any was
    std::string first_late;    // the first run with a crash after the report, shown when too many
    for (int run = 0; run < c.runs; ++run) {
      const ProbeRun r = run_probe(args, {"STOP_PROBE_TOGETHER=" + std::to_string(crashing)});
      const std::string out = masked(r.result.out);
      const std::string err = masked(r.result.err);
      bool sound = !r.result.timed_out && r.result.signal != 0 &&
                   r.result.signal == first_reported_signal(err);
      int reported = 0;
      std::vector<std::string> late;
      for (const std::string& check : c.checks) {
        const std::string name = "together::" + check;
        const bool line = out.find("test " + name + " ... FAILED\n") != std::string::npos;
        const bool text =
            err.find("\nthread '" + name + "' (TID) failed at " + SOURCE) != std::string::npos;
        if (line && text) {
          ++reported;
        } else if (!line && !text) {
          late.push_back(name);
        } else {
          sound = false;
        }
      }
      sound =
          sound && reported > 0 && out.ends_with(summary(0, reported, REGISTRY_SIZE - crashing));
      if (!late.empty()) {
        std::string note = "note: " + std::to_string(late.size()) +
                           (late.size() == 1 ? " check did not run: " : " checks did not run: ");
        for (std::size_t i = 0; i < late.size(); ++i) note += (i == 0 ? "" : ", ") + late[i];
        sound = sound && err.ends_with(note + "\n");
      }
      const auto shown = [&] {
        return "run " + std::to_string(run) + " ended by signal " +
               std::to_string(r.result.signal) + (r.result.timed_out ? " (timed out)" : "") + "\n" +
               out + "\n---\n" + err;
      };
      if (!sound && first_broken.empty()) first_broken = shown();
      if (sound && late.empty()) ++whole;
      if (sound && !late.empty() && first_late.empty()) first_late = shown();
    }
    EXPECT_TRUE(first_broken.empty()) << first_broken;
    EXPECT_GE(whole * 2, c.runs) << first_late;
  }
}

// A crash on a thread that the check started, directly or through a thread of that thread, is
// the check's: its failure, its output, the report finished, the process ended by the signal.
TEST(Stop, CrashOnThreadsTheCheckStarted) {
  SKIP_WHEN_SANITIZED();
  const std::string segv = "received signal SIGSEGV (11, Segmentation fault)";
  struct Case {
    std::string check;
    std::string printed;
  };
  for (const Case& c : {Case{"crashes_in_thread", "before the thread\n"},
                        Case{"crashes_in_grandchild", "before the threads\n"}}) {
    const std::string name = "threads::" + c.check;
    SCOPED_TRACE(name);
    const ProbeRun r = run_probe({"--test-threads=1", "--exact", name});
    EXPECT_EQ(r.result.signal, SIGSEGV);
    EXPECT_EQ(masked(r.result.out), "\nrunning 1 test\ntest " + name + " ... \n" + c.printed +
                                        "test " + name + " ... FAILED\n\nfailures:\n\n---- " +
                                        name + " stdout ----\n" + c.printed + "note: " + segv +
                                        "\n\nfailures:\n    " + name + "\n" +
                                        summary(0, 1, REGISTRY_SIZE - 1));
    EXPECT_EQ(masked(r.result.err), DEPRECATED + "\nthread '" + name + "' (TID) failed at " +
                                        SOURCE + ":L:C:\n" + segv + "\n" + NOTE);
    EXPECT_EQ(r.log, "failed: " + segv + " " + name + "\n");

    // The stack is the crashed thread's own.
    const ProbeRun traced =
        run_probe({"--test-threads=1", "--exact", name}, {"SCENERY_BACKTRACE=1"});
    EXPECT_EQ(traced.result.signal, SIGSEGV);
    const std::string err = traced.result.err;
    EXPECT_NE(err.find("stack backtrace:\n  0: (anonymous namespace)::dereference_null()"),
              std::string::npos)
        << err;
  }
}

// A step that fails on a thread the check started fails the check: its failure text under the
// thread's name, the thread ended at the step, the check's own thread and the run going on.
TEST(Stop, FailedStepOnAStartedThreadFailsItsCheck) {
  const std::string name = "threads::fails_a_step";
  const ProbeRun r = run_probe({"--test-threads=1", "--exact", name, "blocks::passes"});
  EXPECT_EQ(r.result.exit_status, 101) << r.result.err;
  EXPECT_EQ(masked(r.result.out),
            "\nrunning 2 tests\ntest blocks::passes ... ok\ntest " + name +
                " ... FAILED\n\nfailures:\n\n---- " + name +
                " stdout ----\nbefore the thread\n\nthread '<unnamed>' (TID) failed at " + SOURCE +
                ":L:C:\nassertion `left == right` failed\n  left: 2\n right: 3\n" + NOTE +
                "after the join\n\n\nfailures:\n    " + name + "\n" +
                summary(1, 1, REGISTRY_SIZE - 2));
  EXPECT_EQ(r.log, "ok blocks::passes\nfailed " + name + "\n");
}

// A check that calls exit, on its own thread or on one it started, fails with the status it gave;
// the report is finished, the checks that did not run are named, and the status is the failure
// status, never the one exit was given.
TEST(Stop, ExitInACheckFailsIt) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun zero =
      run_probe({"--test-threads=1", "--exact", "exits::zero", "threads::fails_a_step"});
  EXPECT_EQ(zero.result.exit_status, 101);
  EXPECT_EQ(masked(zero.result.out),
            "\nrunning 2 tests\ntest exits::zero ... \nbefore exit\ntest exits::zero ... "
            "FAILED\n\nfailures:\n\n---- exits::zero stdout ----\nbefore exit\nnote: check "
            "called exit(0)\n\nfailures:\n    exits::zero\n" +
                summary(0, 1, REGISTRY_SIZE - 2));
  EXPECT_EQ(masked(zero.result.err), DEPRECATED + "\nthread 'exits::zero' (TID) failed at " +
                                         SOURCE + ":L:C:\ncheck called exit(0)\n" + NOTE +
                                         "note: 1 check did not run: threads::fails_a_step\n");
  EXPECT_EQ(zero.log, "failed: check called exit(0) exits::zero\n");

  const ProbeRun thread = run_probe({"--test-threads=2", "--exact", "exits::in_thread"});
  EXPECT_EQ(thread.result.exit_status, 101);
  EXPECT_NE(thread.result.out.find("test exits::in_thread ... FAILED\n"), std::string::npos)
      << thread.result.out;
  EXPECT_NE(thread.result.err.find("\ncheck called exit(3)\n"), std::string::npos)
      << thread.result.err;
}

// The other ways to end the process, and an exec of a program that passes, fail the check as exit
// does: the report is finished and the status is the failure status, never a silent pass.
TEST(Stop, EveryOtherEndInACheckFailsIt) {
  SKIP_WHEN_SANITIZED();
  const std::pair<std::string, std::string> cases[] = {
      {"exits::underscore_exit", "check called _exit(0)"},
      {"exits::capital_exit", "check called _Exit(0)"},
      {"exits::quick_exit", "check called quick_exit(0)"},
      {"exits::exec", "check called execl"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    const ProbeRun r = run_probe({"--test-threads=1", "--exact", "blocks::passes", name});
    EXPECT_EQ(r.result.exit_status, 101) << r.result.out << r.result.err;
    EXPECT_EQ(masked(r.result.out), "\nrunning 2 tests\ntest blocks::passes ... ok\ntest " + name +
                                        " ... FAILED\n" + "\nfailures:\n\n---- " + name +
                                        " stdout ----\nnote: " + message + "\n\nfailures:\n    " +
                                        name + "\n" + summary(1, 1, REGISTRY_SIZE - 2));
    EXPECT_EQ(masked(r.result.err), DEPRECATED + "\nthread '" + name + "' (TID) failed at " +
                                        SOURCE + ":L:C:\n" + message + "\n" + NOTE);
    EXPECT_EQ(r.log, "ok blocks::passes\nfailed: " + message + " " + name + "\n");
  }
}

// In a child that a check forked, an exit from any thread ends the child at once with its status,
// and the check that waits for it passes.
TEST(Stop, ExitInAForkedChildEndsTheChild) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun r = run_probe({"--test-threads=1", "--exact", "exits::forked_thread"});
  EXPECT_EQ(r.result.exit_status, 0) << r.result.out << r.result.err;
  EXPECT_NE(r.result.out.find("test exits::forked_thread ... ok\n"), std::string::npos)
      << r.result.out;
  EXPECT_EQ(r.log, "ok exits::forked_thread\n");
}

// A step that fails in a child the check forked ends the child at once with the failure status,
// its failure text on the child's standard error; nothing of the report comes from the child.
TEST(Stop, FailedStepInAForkedChildEndsTheChild) {
  const std::pair<std::string, std::string> cases[] = {
      {"forks::stopping_step", "assertion `left == right` failed\n  left: 1\n right: 2\n"},
      {"forks::going_on_step", "assertion `left == right` failed\n  left: 3\n right: 4\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const ProbeRun r = run_probe({"--test-threads=1", "--exact", name});
    EXPECT_EQ(r.result.exit_status, 0) << r.result.out << r.result.err;
    EXPECT_EQ(masked(r.result.out),
              "\nrunning 1 test\ntest " + name +
                  " ... ok\n\ntest result: ok. 1 passed; 0 failed; 0 ignored; "
                  "0 measured; " +
                  std::to_string(REGISTRY_SIZE - 1) + " filtered out; finished in X.XXs\n\n");
    EXPECT_EQ(masked(r.result.err), DEPRECATED + "\nthread '" + name + "' (TID) failed at " +
                                        SOURCE + ":L:C:\n" + text + NOTE);
    EXPECT_EQ(r.log, "ok " + name + "\n");
  }
}

// A check that takes standard output's lock and never gives it back holds up neither the report
// nor the end of the process, passed or failed.
TEST(Stop, StreamLockLeftHeldDoesNotHoldTheEnd) {
  const std::pair<std::string, int> cases[] = {{"streams::holds_stdout_lock", 0},
                                               {"streams::holds_stdout_lock_and_fails", 101}};
  for (const auto& [name, status] : cases) {
    SCOPED_TRACE(name);
    const ProbeRun r = run_probe({"--test-threads=1", "--exact", name});
    EXPECT_FALSE(r.result.timed_out);
    EXPECT_EQ(r.result.exit_status, status) << r.result.out << r.result.err;
    EXPECT_TRUE(masked(r.result.out).ends_with(" filtered out; finished in X.XXs\n\n"))
        << r.result.out;
  }
}

// A check that overflows its stack, by one frame larger than the stack or by recursion, is told
// so, with the stack's size and the setting that sets it; a larger stack lets the frame fit.
TEST(Stop, StackOverflowSaysSo) {
  SKIP_WHEN_SANITIZED();
  const std::string message =
      "received signal SIGSEGV (11, Segmentation fault): stack overflow (the check's stack is 2 "
      "MiB; SCENERY_CHECK_MIN_STACK sets it)";
  for (const std::string name : {"overflow::big_frame", "overflow::recursion"}) {
    SCOPED_TRACE(name);
    const ProbeRun r = run_probe({"--test-threads=1", "--exact", name});
    EXPECT_EQ(r.result.signal, SIGSEGV);
    EXPECT_NE(r.result.out.find("\nnote: " + message + "\n"), std::string::npos) << r.result.out;
    EXPECT_EQ(masked(r.result.err), DEPRECATED + "\nthread '" + name + "' (TID) failed at " +
                                        SOURCE + ":L:C:\n" + message + "\n" + NOTE);
  }
  const ProbeRun larger = run_probe({"--test-threads=1", "--exact", "overflow::big_frame"},
                                    {"SCENERY_CHECK_MIN_STACK=4194304"});
  EXPECT_EQ(larger.result.exit_status, 0) << larger.result.out;
}

// Forty threads of one check crash at once: the check is reported once, with its output; the
// crashes recorded (sixteen at most) each get their failure text; the report is finished and the
// process ends by the signal, without waiting for the threads held beyond the limit.
TEST(Stop, CrashStormIsBounded) {
  SKIP_WHEN_SANITIZED();
  const std::string name = "threads::storm";
  const ProbeRun r = run_probe({"--test-threads=2", "--exact", name});
  EXPECT_FALSE(r.result.timed_out);
  EXPECT_EQ(r.result.signal, SIGSEGV);
  EXPECT_EQ(masked(r.result.out),
            "\nrunning 1 test\nbefore the storm\ntest " + name +
                " ... FAILED\n\nfailures:\n\n---- " + name +
                " stdout ----\nbefore the storm\nnote: received signal SIGSEGV (11, Segmentation "
                "fault)\n\nfailures:\n    " +
                name + "\n" + summary(0, 1, REGISTRY_SIZE - 1));
  const std::string err = masked(r.result.err);
  std::size_t texts = 0;
  for (std::size_t at = err.find("\nthread '" + name + "' (TID) failed at ");
       at != std::string::npos; at = err.find("\nthread '" + name + "' (TID) failed at ", at + 1)) {
    ++texts;
  }
  EXPECT_GE(texts, 2u) << err;
  EXPECT_LE(texts, 16u) << err;
}

// Interrupting a run whose checks block: the checks still running are reported failed with the
// signal and how long they ran, those never started are left out of the counts and named on
// standard error, every report is finished, and the process ends by the signal.
TEST(Stop, InterruptFinishesEveryReport) {
  SKIP_WHEN_SANITIZED();
  const std::vector<std::string> checks = {"blocks::a", "blocks::b", "blocks::c", "blocks::passes"};
  struct Signal {
    int number;
    std::string name;
  };
  for (const Signal& signal : {Signal{SIGTERM, "SIGTERM (15)"}, Signal{SIGINT, "SIGINT (2)"},
                               Signal{SIGHUP, "SIGHUP (1)"}}) {
    const std::string message = "interrupted by " + signal.name + " after X.X s";
    const std::string json_message = message;
    const std::string failures =
        "\nfailures:\n\n---- blocks::a stdout ----\nwaiting\nnote: " + message +
        "\n---- blocks::b stdout ----\nwaiting\nnote: " + message +
        "\n\nfailures:\n    blocks::a\n    blocks::b\n" + summary(0, 2, REGISTRY_SIZE - 4);
    const std::string json_failed =
        "\", \"event\": \"failed\", \"stdout\": \"waiting\\n\", "
        "\"message\": \"" +
        message + "\" }\n";
    const std::string junit_case = "\" time=\"0\"><failure message=\"" + message +
                                   "\" type=\"assert\"/><system-out><![CDATA[waiting]]>&#xA;<!"
                                   "[CDATA[]]></system-out></testcase>";
    const struct {
      std::string format;
      std::string expected;
    } formats[] = {
        {"pretty",
         "\nrunning 4 tests\ntest blocks::a ... FAILED\ntest blocks::b ... FAILED\n" + failures},
        {"terse", "\nrunning 4 tests\nblocks::a --- FAILED\nblocks::b --- FAILED\n" + failures},
        {"json",
         "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 4 }\n"
         "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"blocks::a\" }\n"
         "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"blocks::b\" }\n"
         "{ \"type\": \"test\", \"name\": \"blocks::a" +
             json_failed + "{ \"type\": \"test\", \"name\": \"blocks::b" + json_failed +
             "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 0, \"failed\": 2, "
             "\"ignored\": 0, \"measured\": 0, \"filtered_out\": " +
             std::to_string(REGISTRY_SIZE - 4) + ", \"exec_time\": X }\n"},
        {"junit",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
         "package=\"test\" id=\"0\" errors=\"0\" failures=\"2\" tests=\"4\" skipped=\"0\" >"
         "<testcase classname=\"unknown\" name=\"blocks::a" +
             junit_case + "<testcase classname=\"unknown\" name=\"blocks::b" + junit_case +
             "<system-out/><system-err/></testsuite></testsuites>\n"},
    };
    for (const auto& f : formats) {
      SCOPED_TRACE(signal.name + " " + f.format);
      std::vector<std::string> args = {"--test-threads=2", "--format=" + f.format, "--exact"};
      args.insert(args.end(), checks.begin(), checks.end());
      const ProbeRun r = run_probe(args, {}, {{"all waiting\n", signal.number, 0ms, true}});
      EXPECT_FALSE(r.result.timed_out);
      EXPECT_EQ(r.result.signal, signal.number);
      EXPECT_EQ(masked(r.result.out), f.expected);
      EXPECT_EQ(r.result.err, DEPRECATED +
                                  "all waiting\nnote: 2 checks did not run: blocks::c, "
                                  "blocks::passes\n");
      EXPECT_EQ(masked(r.log),
                "failed: " + message + " blocks::a\nfailed: " + message + " blocks::b\n");
    }
  }
}

// With backtraces asked for, each interrupted check's current stack follows on standard error
// under its name; a check whose thread blocks every signal shows none, and the report is
// finished all the same.
TEST(Stop, InterruptShowsTheStacks) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun r =
      run_probe({"--test-threads=2", "--exact", "blocks::a", "blocks::masks_signals"},
                {"SCENERY_BACKTRACE=1"}, {{"all waiting\n", SIGTERM, 0ms, true}});
  EXPECT_EQ(r.result.signal, SIGTERM);
  const std::string err = masked(r.result.err);
  const std::string a_head =
      "\ncheck blocks::a was interrupted by SIGTERM (15) after X.X s\nstack backtrace:\n";
  const std::size_t a_at = err.find(a_head);
  ASSERT_NE(a_at, std::string::npos) << err;
  const std::size_t masked_at = err.find(
      "\ncheck blocks::masks_signals was interrupted by SIGTERM (15) after X.X s\n"
      "stack backtrace: not available\n");
  ASSERT_NE(masked_at, std::string::npos) << err;
  // The check's own function is on its stack wherever the signal found it: in blocked_wait(),
  // or still in the write that told the test that all were waiting.
  const std::size_t frame_at = err.find("blocks_a()", a_at);
  EXPECT_LT(frame_at, masked_at) << err;
  EXPECT_TRUE(masked(r.result.out).ends_with(summary(0, 2, REGISTRY_SIZE - 2)));
}

// A second interrupt while the first is being reported (here held up by a thread that does not
// answer for its stack) gives standard output up at once: nothing more is written there, and the
// process ends by the signal.
TEST(Stop, SecondInterruptGivesUpStandardOutput) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun r =
      run_probe({"--test-threads=1", "--exact", "blocks::masks_signals"},
                {"SCENERY_BACKTRACE=1", "STOP_PROBE_BLOCKING=1"},
                {{"all waiting\n", SIGINT, 0ms, true}, {"all waiting\n", SIGINT, 300ms, true}});
  EXPECT_FALSE(r.result.timed_out);
  EXPECT_EQ(r.result.signal, SIGINT);
  EXPECT_EQ(r.result.out, "\nrunning 1 test\ntest blocks::masks_signals ... ");
}

// A run whose report does not fit into a pipe that nobody reads any more, interrupted: the report
// on standard output is given up two seconds after the interrupt (at once after a second one),
// the log and the JUnit file are finished all the same, standard error says what became of
// standard output, and the process ends by the signal; in every format, with one worker and
// several.
TEST(Stop, InterruptEndsWhenStandardOutputDoesNotDrain) {
  SKIP_WHEN_SANITIZED();
  const struct {
    std::string format;
    std::string start;  // the report's first bytes, after which nothing more is read
  } formats[] = {{"pretty", "\nrunning "}, {"json", "{ \"type\": \"suite\""}, {"junit", "<?xml"}};
  const struct {
    int workers;
    std::vector<std::string> checks;
  } runs[] = {{1, {"blocks::prints_much"}}, {2, {"blocks::a", "blocks::prints_much"}}};
  for (const auto& f : formats) {
    for (const auto& run : runs) {
      for (const bool twice : {false, true}) {
        SCOPED_TRACE(f.format + ", " + std::to_string(run.workers) + " workers" +
                     (twice ? ", interrupted twice" : ""));
        TempDir dir;
        const std::string log = dir.file("run.log");
        const std::string xml = dir.file("test.xml");
        ChildSpec spec;
        spec.path = PROBE;
        spec.args = {"stop",
                     "-Zunstable-options",
                     "--logfile",
                     log,
                     "--format",
                     f.format,
                     "--test-threads=" + std::to_string(run.workers),
                     "--exact"};
        spec.args.insert(spec.args.end(), run.checks.begin(), run.checks.end());
        spec.env = base_environment();
        spec.env.push_back("SCENERY_CHECK_UNSTABLE=1");
        spec.env.push_back("XML_OUTPUT_FILE=" + xml);
        spec.env.push_back("STOP_PROBE_BLOCKING=" + std::to_string(run.checks.size()));
        spec.stall_reading_after = f.start;
        spec.signals = {{"all waiting\n", SIGTERM, 0ms, true}};
        if (twice) spec.signals.push_back({"all waiting\n", SIGTERM, 300ms, true});
        spec.timeout = 30s;
        const ChildResult r = run_child(spec);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, SIGTERM);
        EXPECT_TRUE(r.err.ends_with(
            "error: io error when listing tests: Resource temporarily unavailable (os error 11)\n"))
            << r.err;
        std::string lines;
        for (const std::string& check : run.checks)
          lines += "failed: interrupted by SIGTERM (15) after X.X s " + check + "\n";
        EXPECT_EQ(masked(read_file(log)), lines);
        EXPECT_TRUE(xml_well_formed(xml));
        const std::string doc = read_file(xml);
        for (const std::string& check : run.checks) {
          EXPECT_TRUE(std::regex_search(
              doc, std::regex("name=\"" + check +
                              "\" time=\"0\"><failure message=\"interrupted by SIGTERM \\(15\\) "
                              "after [0-9]+\\.[0-9] s\" type=\"assert\"/><system-out>")))
              << check << "\n"
              << doc.substr(0, 2000);
        }
        EXPECT_TRUE(doc.ends_with("</testsuite></testsuites>\n"));
      }
    }
  }
}

// An interrupt that comes once the report is finished, while the end of the process waits for a
// stream that a check left locked, ends the process at once by the signal.
TEST(Stop, InterruptAfterTheReportEndsAtOnce) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun r =
      run_probe({"--test-threads=1", "--exact", "streams::holds_stdout_lock_and_fails"}, {},
                {{" filtered out; finished in ", SIGTERM, 0ms, false}});
  EXPECT_FALSE(r.result.timed_out);
  EXPECT_EQ(r.result.signal, SIGTERM) << r.result.exit_status;
  EXPECT_TRUE(masked(r.result.out).ends_with(summary(0, 1, REGISTRY_SIZE - 1))) << r.result.out;
}

// The same signal twice at once (a tool that signals the command, then its process group) is one
// interrupt: the report is finished.
TEST(Stop, RepeatedSignalIsOneInterrupt) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun r =
      run_probe({"--test-threads=1", "--exact", "blocks::a"}, {"STOP_PROBE_BLOCKING=1"},
                {{"all waiting\n", SIGTERM, 0ms, true}, {"all waiting\n", SIGTERM, 1ms, true}});
  EXPECT_EQ(r.result.signal, SIGTERM);
  EXPECT_TRUE(masked(r.result.out).ends_with(summary(0, 1, REGISTRY_SIZE - 1))) << r.result.out;
}

// A handler the program installed before the run stays in place.
TEST(Stop, ProgramsOwnHandlerIsKept) {
  SKIP_WHEN_SANITIZED();
  const ProbeRun r = run_probe({"--test-threads=1", "--exact", "blocks::a"},
                               {"STOP_PROBE_OWN_HUP=1", "STOP_PROBE_BLOCKING=1"},
                               {{"all waiting\n", SIGHUP, 0ms, true}});
  EXPECT_EQ(r.result.exit_status, 7);
  EXPECT_EQ(r.result.err, DEPRECATED + "all waiting\nthe program's own handler\n");
}

// A check that runs past the long-running period: with backtraces asked for, its current stack
// follows the warning on standard error; standard output has the warning line only.
TEST(Stop, HungCheckShowsWhere) {
  SKIP_WHEN_SANITIZED();
  const std::vector<std::string> args = {"--test-threads=2", "--exact", "blocks::a"};
  const std::vector<std::string> env = {"STOP_PROBE_LONG_MS=200", "STOP_PROBE_BLOCKING=1"};
  const std::string warning = "test blocks::a has been running for over 60 seconds\n";
  const std::string head = "\ncheck blocks::a has been running for over 60 seconds\n";

  std::vector<std::string> traced_env = env;
  traced_env.push_back("SCENERY_BACKTRACE=1");
  const ProbeRun traced = run_probe(args, traced_env, {{head, SIGTERM, 300ms, true}});
  EXPECT_EQ(traced.result.signal, SIGTERM);
  EXPECT_EQ(masked(traced.result.out).substr(0, 16 + warning.size()),
            "\nrunning 1 test\n" + warning);
  const std::string err = traced.result.err;
  const std::size_t at = err.find(head + "stack backtrace:\n");
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.find("blocked_wait()", at), std::string::npos) << err;

  const ProbeRun plain = run_probe(args, env, {{warning, SIGTERM, 0ms, false}});
  EXPECT_EQ(plain.result.signal, SIGTERM);
  EXPECT_EQ(plain.result.err, DEPRECATED + "all waiting\n");
  EXPECT_TRUE(masked(plain.result.out).starts_with("\nrunning 1 test\n" + warning));
}

// A crashed check whose early copy of its output ends in the middle of a line: the copy is ended
// with a line feed, so that the check's result (the pretty line, the terse line of a failure)
// starts a line of its own, with one worker or several; the failures section keeps the bytes as
// they came.
TEST(Stop, CrashMidLineLeavesTheResultOnALineOfItsOwn) {
  SKIP_WHEN_SANITIZED();
  const std::string name = "partial::crashes_mid_line";
  const std::string tail = "\nfailures:\n\n---- " + name +
                           " stdout ----\npartialnote: received signal SIGSEGV (11, Segmentation "
                           "fault)\n\nfailures:\n    " +
                           name + "\n" + summary(0, 1, REGISTRY_SIZE - 1);
  const struct {
    const char* format;
    const char* threads;
    std::string out;
  } cases[] = {
      {"pretty", "1",
       "\nrunning 1 test\ntest " + name + " ... \npartial\ntest " + name + " ... FAILED\n" + tail},
      {"pretty", "2", "\nrunning 1 test\npartial\ntest " + name + " ... FAILED\n" + tail},
      {"terse", "1", "\nrunning 1 test\npartial\n" + name + " --- FAILED\n" + tail},
      {"terse", "2", "\nrunning 1 test\npartial\n" + name + " --- FAILED\n" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + ", " + c.threads + " threads");
    const ProbeRun r = run_probe(
        {"--format", c.format, std::string("--test-threads=") + c.threads, "--exact", name});
    EXPECT_EQ(r.result.signal, SIGSEGV);
    EXPECT_EQ(masked(r.result.out), c.out);
  }
}

}  // namespace
}  // namespace e2e
