// Crash tests of the built crash probe: checks that end with a fatal signal are named, their
// output is kept, the report is finished in every format, and the process ends by the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {
namespace {

using namespace testsupport;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

const std::string PROBE = E2E_CRASH_PROBE_PATH;
const std::string SOURCE = "tests/programs/crash_probe_main.cpp";
const std::string NOTE =
    "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n";
const std::string SEGV = "received signal SIGSEGV (11, Segmentation fault)";
const std::string NULL_OUT = "printed before the null dereference\n";
const std::string JUNIT_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
    "package=\"test\" id=\"0\" errors=\"0\" failures=\"";

enum class Format { Pretty, Terse, Json, Junit };
constexpr Format FORMATS[] = {Format::Pretty, Format::Terse, Format::Json, Format::Junit};

const char* format_name(Format f) {
  switch (f) {
    case Format::Pretty: return "pretty";
    case Format::Terse: return "terse";
    case Format::Json: return "json";
    case Format::Junit: return "junit";
  }
  return "";
}

struct ProbeRun {
  ChildResult result;
  std::string log;
};

ProbeRun run_probe(Format format, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) {
  TempDir dir;
  const std::string log = dir.file("run.log");
  ChildSpec spec;
  spec.path = PROBE;
  spec.args = {"crash", "-Zunstable-options", std::string("--format=") + format_name(format),
               "--logfile", log};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = base_environment();
  spec.env.push_back("SCENERY_CHECK_UNSTABLE=1");
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.timeout = std::chrono::seconds(20);
  ProbeRun run{run_child(spec), {}};
  if (std::filesystem::exists(log)) run.log = read_file(log);
  return run;
}

// Times and thread ids masked, in the console reports and in the JSON stream alike.
std::string masked(const std::string& out) {
  static const std::regex exec_time("\"exec_time\": [0-9.e+-]+");
  return normalise(std::regex_replace(out, exec_time, "\"exec_time\": X"));
}

std::string result_line(int passed, int failed, int filtered) {
  return "\ntest result: FAILED. " + std::to_string(passed) + " passed; " + std::to_string(failed) +
         " failed; 0 ignored; 0 measured; " + std::to_string(filtered) +
         " filtered out; finished in X.XXs\n\n";
}

// The failures section and summary of the console reports for one crashed check.
std::string crash_tail(const std::string& name, const std::string& captured,
                       const std::string& message, int filtered) {
  return "\nfailures:\n\n---- " + name + " stdout ----\n" + captured + "note: " + message +
         "\n\nfailures:\n    " + name + "\n" + result_line(0, 1, filtered);
}

std::string json_text(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// The JSON "failed" line of a crashed check.
std::string json_crash(const std::string& name, const std::string& captured,
                       const std::string& message) {
  return "{ \"type\": \"test\", \"name\": \"" + name + "\", \"event\": \"failed\", \"stdout\": \"" +
         json_text(captured) + "\", \"message\": \"" + message + "\" }\n";
}

std::string json_suite_failed(int passed, int failed, int filtered) {
  return "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": " + std::to_string(passed) +
         ", \"failed\": " + std::to_string(failed) +
         ", \"ignored\": 0, \"measured\": 0, \"filtered_out\": " + std::to_string(filtered) +
         ", \"exec_time\": X }\n";
}

// The JUnit test case of a crashed check whose output is one line.
std::string junit_crash(const std::string& name, const std::string& line,
                        const std::string& message) {
  return "<testcase classname=\"unknown\" name=\"" + name + "\" time=\"0\"><failure message=\"" +
         message + "\" type=\"assert\"/><system-out><![CDATA[" + line +
         "]]>&#xA;<![CDATA[]]></system-out></testcase>";
}

const std::string JUNIT_END = "<system-out/><system-err/></testsuite></testsuites>\n";

std::string failure_text(const std::string& thread, const std::string& message,
                         const std::string& note = NOTE) {
  return "\nthread '" + thread + "' (TID) failed at " + SOURCE + ":L:C:\n" + message + "\n" + note;
}

// Every line of the stream is a JSON object, read by a JSON parser; the JUnit document is
// well-formed XML. Skipped where the parser is missing.
void expect_well_formed(Format format, const std::string& out) {
  if (format != Format::Json && format != Format::Junit) return;
  const bool json = format == Format::Json;
  const std::string tool = json ? "python3 -c 'import json'" : "xmllint --version";
  if (std::system((tool + " >/dev/null 2>&1").c_str()) != 0) {
    ADD_FAILURE() << tool << " is not available";
    return;
  }
  TempDir dir;
  const std::string path = dir.file("report");
  write_file(path, out);
  const std::string command =
      json ? "python3 -c 'import json,sys\n"
             "for line in open(sys.argv[1], encoding=\"utf-8\").read().split(\"\\n\")[:-1]:\n"
             "    assert isinstance(json.loads(line), dict), line\n' " +
                 path
           : "xmllint --noout " + path;
  EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << out;
}

void expect_signal(const ChildResult& r, int signal) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_EQ(r.signal, signal);
}

struct Crash {
  std::string check;
  std::string captured;  ///< one line
  int signal;
  std::string message;
};

const Crash CRASHES[] = {
    {"null_dereference", NULL_OUT, SIGSEGV, SEGV},
    {"overflows_stack", "printed before the recursion\n", SIGSEGV,
     SEGV + ": stack overflow (the check's stack is 2 MiB; SCENERY_CHECK_MIN_STACK sets it)"},
    {"divides_by_zero", "printed before the division\n", SIGFPE,
     "received signal SIGFPE (8, Floating point exception)"},
    {"aborts", "printed before abort\n", SIGABRT, "received signal SIGABRT (6, Aborted)"},
};

// One crashing check in each format: the captured output on standard output first (console
// reports only), the failure text on standard error, the report finished with the check failed,
// the log line, and the end by the signal.
TEST(Crash, EachSignalInEachFormat) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  for (const Crash& c : CRASHES) {
    const std::string name = "crash::" + c.check;
    const std::string line = c.captured.substr(0, c.captured.size() - 1);
    for (const Format format : FORMATS) {
      SCOPED_TRACE(name + " " + format_name(format));
      const ProbeRun run = run_probe(format, {"--test-threads=1", "--exact", name});
      expect_signal(run.result, c.signal);
      std::string expected;
      switch (format) {
        case Format::Pretty:
          // The early copy of the output stands on lines of its own, before the check's line.
          expected = "\nrunning 1 test\ntest " + name + " ... \n" + c.captured + "test " + name +
                     " ... FAILED\n" + crash_tail(name, c.captured, c.message, 7);
          break;
        case Format::Terse:
          expected = "\nrunning 1 test\n" + c.captured + name + " --- FAILED\n" +
                     crash_tail(name, c.captured, c.message, 7);
          break;
        case Format::Json:
          expected =
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"" +
              name + "\" }\n" + json_crash(name, c.captured, c.message) +
              json_suite_failed(0, 1, 7);
          break;
        case Format::Junit:
          expected = JUNIT_HEAD + "1\" tests=\"1\" skipped=\"0\" >" +
                     junit_crash(name, line, c.message) + JUNIT_END;
          break;
      }
      EXPECT_EQ(masked(run.result.out), expected);
      EXPECT_EQ(normalise(run.result.err),
                "warning: `--logfile` is deprecated" + failure_text(name, c.message));
      EXPECT_EQ(run.log, "failed: " + c.message + " " + name + "\n");
      expect_well_formed(format, run.result.out);
    }
  }
}

// A check that fails, then one that crashes, then one never started: the failure text of the
// first stays in the report, the second is reported as crashed, the third is left out.
TEST(Crash, EarlierFailureIsKept) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  const std::string fails_text =
      "printed by the failing check\n" +
      failure_text("crash::fails", "assertion `left == right` failed\n  left: 2\n right: 3");
  const std::string tail =
      "\nfailures:\n\n---- crash::fails stdout ----\n" + fails_text +
      "\n---- crash::null_dereference stdout ----\n" + NULL_OUT + "note: " + SEGV +
      "\n\nfailures:\n    crash::fails\n    crash::null_dereference\n" + result_line(0, 2, 5);
  for (const Format format : FORMATS) {
    SCOPED_TRACE(format_name(format));
    const ProbeRun run =
        run_probe(format, {"--test-threads=1", "fails", "null_dereference", "passes"});
    expect_signal(run.result, SIGSEGV);
    std::string expected;
    switch (format) {
      case Format::Pretty:
        expected =
            "\nrunning 3 tests\ntest crash::fails ... FAILED\n"
            "test crash::null_dereference ... \n" +
            NULL_OUT + "test crash::null_dereference ... FAILED\n" + tail;
        break;
      case Format::Terse:
        expected = "\nrunning 3 tests\ncrash::fails --- FAILED\n" + NULL_OUT +
                   "crash::null_dereference --- FAILED\n" + tail;
        break;
      case Format::Json:
        expected =
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"crash::fails\" }\n"
            "{ \"type\": \"test\", \"name\": \"crash::fails\", \"event\": \"failed\", "
            "\"stdout\": \"" +
            json_text(fails_text) +
            "\" }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
            "\"crash::null_dereference\" }\n" +
            json_crash("crash::null_dereference", NULL_OUT, SEGV) + json_suite_failed(0, 2, 5);
        break;
      case Format::Junit:
        expected =
            JUNIT_HEAD +
            "2\" tests=\"3\" skipped=\"0\" ><testcase classname=\"unknown\" name=\"crash::fails\" "
            "time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[printed by the failing "
            "check]]>&#xA;&#xA;<![CDATA[thread 'crash::fails' (TID) failed at " +
            SOURCE +
            ":L:C:]]>&#xA;<![CDATA[assertion `left == right` failed]]>&#xA;<![CDATA[  left: "
            "2]]>&#xA;<![CDATA[ right: 3]]>&#xA;<![CDATA[" +
            NOTE.substr(0, NOTE.size() - 1) + "]]>&#xA;<![CDATA[]]></system-out></testcase>" +
            junit_crash("crash::null_dereference", NULL_OUT.substr(0, NULL_OUT.size() - 1), SEGV) +
            JUNIT_END;
        break;
    }
    EXPECT_EQ(masked(run.result.out), expected);
    // The one-time note went with the first failure text, in the failing check's output.
    // The check never started is named after the crash's failure text.
    EXPECT_EQ(normalise(run.result.err), "warning: `--logfile` is deprecated" +
                                             failure_text("crash::null_dereference", SEGV, "") +
                                             "note: 1 check did not run: crash::passes\n");
    EXPECT_EQ(run.log, "failed crash::fails\nfailed: " + SEGV + " crash::null_dereference\n");
    expect_well_formed(format, run.result.out);
  }
}

// Two workers: a check crashes while the other still runs. The report is finished at once,
// without waiting for the other, which is left out of the counts.
TEST(Crash, OtherCheckStillRunning) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  const std::string name = "crash::null_dereference";
  for (const Format format : FORMATS) {
    SCOPED_TRACE(format_name(format));
    const ProbeRun run = run_probe(format, {"--test-threads=2", "null_dereference", "sleeps"});
    expect_signal(run.result, SIGSEGV);
    std::string expected;
    switch (format) {
      case Format::Pretty:
        expected = "\nrunning 2 tests\n" + NULL_OUT + "test " + name + " ... FAILED\n" +
                   crash_tail(name, NULL_OUT, SEGV, 6);
        break;
      case Format::Terse:
        expected = "\nrunning 2 tests\n" + NULL_OUT + name + " --- FAILED\n" +
                   crash_tail(name, NULL_OUT, SEGV, 6);
        break;
      case Format::Json:
        expected =
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 2 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"" +
            name +
            "\" }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"crash::sleeps\" }\n" +
            json_crash(name, NULL_OUT, SEGV) + json_suite_failed(0, 1, 6);
        break;
      case Format::Junit:
        expected = JUNIT_HEAD + "1\" tests=\"2\" skipped=\"0\" >" +
                   junit_crash(name, NULL_OUT.substr(0, NULL_OUT.size() - 1), SEGV) + JUNIT_END;
        break;
    }
    EXPECT_EQ(masked(run.result.out), expected);
    // The check still running is named after the crash's failure text.
    EXPECT_EQ(normalise(run.result.err), "warning: `--logfile` is deprecated" +
                                             failure_text(name, SEGV) +
                                             "note: 1 check did not run: crash::sleeps\n");
    EXPECT_EQ(run.log, "failed: " + SEGV + " " + name + "\n");
    expect_well_formed(format, run.result.out);
  }
}

// A crash with several checks never started: all of them named, in run order.
TEST(Crash, ChecksThatDidNotRunAreNamed) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  for (const Format format : FORMATS) {
    SCOPED_TRACE(format_name(format));
    const ProbeRun run =
        run_probe(format, {"--test-threads=1", "null_dereference", "passes", "prints", "sleeps"});
    expect_signal(run.result, SIGSEGV);
    EXPECT_EQ(normalise(run.result.err),
              "warning: `--logfile` is deprecated" + failure_text("crash::null_dereference", SEGV) +
                  "note: 3 checks did not run: crash::passes, crash::prints_bad_memory, "
                  "crash::sleeps\n");
  }
}

// With backtraces asked for, the failure text shows the crashed thread's stack: in the short
// form from the faulting function on, the signal handler and the return path above it left out;
// in the full form every frame. Without capture the output went out as it was printed, and the
// report shows none.
TEST(Crash, BacktraceRequestedAndNoCapture) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  const std::string name = "crash::null_dereference";
  const std::string check_frame = "(anonymous namespace)::null_dereference()";
  const ProbeRun traced =
      run_probe(Format::Pretty, {"--test-threads=1", "null_dereference"}, {"SCENERY_BACKTRACE=1"});
  expect_signal(traced.result, SIGSEGV);
  const std::string head = "warning: `--logfile` is deprecated" + failure_text(name, SEGV, "");
  const std::string traced_err = normalise(traced.result.err);
  EXPECT_EQ(traced_err.substr(0, head.size()), head);
  const std::string first_frame = "stack backtrace:\n  0: " + check_frame + "\n";
  EXPECT_EQ(traced_err.substr(head.size(), first_frame.size()), first_frame) << traced_err;

  const ProbeRun full = run_probe(Format::Pretty, {"--test-threads=1", "null_dereference"},
                                  {"SCENERY_BACKTRACE=full"});
  expect_signal(full.result, SIGSEGV);
  const std::string full_err = normalise(full.result.err);
  EXPECT_EQ(full_err.substr(0, head.size()), head);
  const std::string frames = full_err.substr(head.size());
  EXPECT_TRUE(frames.starts_with("stack backtrace:\n  0: checkrun::")) << frames;
  const std::size_t check_at = frames.find(": " + check_frame + " [");
  ASSERT_NE(check_at, std::string::npos) << frames;
  EXPECT_NE(frames.find("\n  1: "), std::string::npos);
  EXPECT_LT(frames.find("\n  1: "), check_at) << frames;

  const ProbeRun direct =
      run_probe(Format::Pretty, {"--test-threads=1", "--nocapture", "null_dereference"});
  expect_signal(direct.result, SIGSEGV);
  EXPECT_EQ(masked(direct.result.out), "\nrunning 1 test\ntest " + name + " ... " + NULL_OUT +
                                           "FAILED\n\nfailures:\n\n---- " + name +
                                           " stdout ----\nnote: " + SEGV + "\n\nfailures:\n    " +
                                           name + "\n" + result_line(0, 1, 7));
}

// A check that crashes inside the capture, holding the lock of its buffer: the report is
// finished without its output, and the process does not wait for that lock for good.
TEST(Crash, WhileHoldingItsCaptureLock) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  const std::string name = "crash::prints_bad_memory";
  const ProbeRun run = run_probe(Format::Pretty, {"--test-threads=1", "prints_bad_memory"});
  expect_signal(run.result, SIGSEGV);
  EXPECT_EQ(masked(run.result.out),
            "\nrunning 1 test\ntest " + name + " ... FAILED\n" + crash_tail(name, "", SEGV, 7));
  EXPECT_EQ(normalise(run.result.err),
            "warning: `--logfile` is deprecated" + failure_text(name, SEGV));
}

// In sanitizer builds the runner leaves these signals to the sanitizer, whose report appears;
// abort(), which the sanitizers leave alone, ends the process by SIGABRT.
TEST(Crash, SanitizerReports) {
  if (!SANITIZED) GTEST_SKIP() << "not a sanitizer build";
  for (const Crash& c : CRASHES) {
    SCOPED_TRACE(c.check);
    const ProbeRun run =
        run_probe(Format::Pretty, {"--test-threads=1", "--exact", "crash::" + c.check});
    EXPECT_FALSE(run.result.timed_out);
    if (c.signal == SIGABRT) {
      EXPECT_EQ(run.result.signal, SIGABRT);
    } else {
      EXPECT_TRUE(run.result.err.find("Sanitizer") != std::string::npos ||
                  run.result.err.find("runtime error:") != std::string::npos)
          << run.result.err.substr(0, 2000);
      EXPECT_TRUE(run.result.signal != 0 || run.result.exit_status != 0);
    }
  }
}

}  // namespace
}  // namespace e2e
