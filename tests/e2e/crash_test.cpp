// Crash tests of the built crash probe: what a golden cannot say. The bytes of every crash report
// (each signal in each format, an earlier failure kept, checks that did not run, no capture, a
// crash while holding the capture lock, two workers) are goldens of the capture's case list,
// scripts/capture_outputs.sh; here the process ends by the signal itself, the machine formats
// stay well-formed, the report does not wait for a check still running, and the backtrace
// shows the crashed thread's frames.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {
namespace {

using namespace testsupport;

const std::string PROBE = E2E_CRASH_PROBE_PATH;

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

ChildResult run_probe(Format format, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}) {
  ChildSpec spec;
  spec.path = PROBE;
  spec.args = {"crash", "-Zunstable-options", std::string("--format=") + format_name(format)};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = base_environment();
  spec.env.push_back("SCENERY_CHECK_UNSTABLE=1");
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.timeout = std::chrono::seconds(20);
  return run_child(spec);
}

// Every line of the stream is a JSON object, read by a JSON parser; the JUnit document is
// well-formed XML. A failure where the parser is missing.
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
  int signal;
};

const Crash CRASHES[] = {
    {"null_dereference", SIGSEGV},
    {"overflows_stack", SIGSEGV},
    {"divides_by_zero", SIGFPE},
    {"aborts", SIGABRT},
};

// Each crash in each format, alone and after a failing check, ends the process by its own
// signal (not by an exit status that looks like one), with a machine report that parses.
TEST(Crash, EndsByItsSignalInEachFormat) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  for (const Format format : FORMATS) {
    std::vector<Crash> crashes(std::begin(CRASHES), std::end(CRASHES));
    crashes.push_back({"prints_bad_memory", SIGSEGV});  // crashes holding its capture's lock
    for (const Crash& c : crashes) {
      SCOPED_TRACE(c.check + " " + format_name(format));
      const ChildResult r = run_probe(format, {"--test-threads=1", "--exact", "crash::" + c.check});
      expect_signal(r, c.signal);
      expect_well_formed(format, r.out);
    }
    SCOPED_TRACE(std::string("after a failure ") + format_name(format));
    const ChildResult r = run_probe(format, {"--test-threads=1", "fails", "null_dereference"});
    expect_signal(r, SIGSEGV);
    expect_well_formed(format, r.out);
  }
}

// Two workers: a check crashes while the other sleeps for 30 s. The report is finished at once,
// without waiting for the sleeper, and the process ends by the signal.
TEST(Crash, DoesNotWaitForACheckStillRunning) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  for (const Format format : FORMATS) {
    SCOPED_TRACE(format_name(format));
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = run_probe(format, {"--test-threads=2", "null_dereference", "sleeps"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    expect_signal(r, SIGSEGV);
    expect_well_formed(format, r.out);
  }
}

// With backtraces asked for, the failure text shows the crashed thread's stack in place of the
// note that tells how to ask: in the short form from the faulting function on, the signal
// handler and the return path above it left out; in the full form every frame.
TEST(Crash, BacktraceRequested) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer reports crashes itself (see SanitizerReports)";
  const std::vector<std::string> args = {"--test-threads=1", "null_dereference"};
  const std::string check_frame = "(anonymous namespace)::null_dereference()";
  const ChildResult plain = run_probe(Format::Pretty, args);
  expect_signal(plain, SIGSEGV);
  // The plain failure text without its last line, the note.
  const std::string plain_err = normalise(plain.err);
  ASSERT_TRUE(plain_err.ends_with("\n"));
  const std::string head = plain_err.substr(0, plain_err.rfind('\n', plain_err.size() - 2) + 1);
  ASSERT_TRUE(plain_err.substr(head.size()).starts_with("note: ")) << plain_err;

  const ChildResult traced = run_probe(Format::Pretty, args, {"SCENERY_BACKTRACE=1"});
  expect_signal(traced, SIGSEGV);
  const std::string traced_err = normalise(traced.err);
  EXPECT_EQ(traced_err.substr(0, head.size()), head);
  const std::string first_frame = "stack backtrace:\n  0: " + check_frame + "\n";
  EXPECT_EQ(traced_err.substr(head.size(), first_frame.size()), first_frame) << traced_err;

  const ChildResult full = run_probe(Format::Pretty, args, {"SCENERY_BACKTRACE=full"});
  expect_signal(full, SIGSEGV);
  const std::string full_err = normalise(full.err);
  EXPECT_EQ(full_err.substr(0, head.size()), head);
  const std::string frames = full_err.substr(head.size());
  EXPECT_TRUE(frames.starts_with("stack backtrace:\n  0: checkrun::")) << frames;
  const std::size_t check_at = frames.find(": " + check_frame + " [");
  ASSERT_NE(check_at, std::string::npos) << frames;
  EXPECT_NE(frames.find("\n  1: "), std::string::npos);
  EXPECT_LT(frames.find("\n  1: "), check_at) << frames;
}

// In sanitizer builds the runner leaves these signals to the sanitizer, whose report appears;
// abort(), which the sanitizers leave alone, ends the process by SIGABRT.
TEST(Crash, SanitizerReports) {
  if (!SANITIZED) GTEST_SKIP() << "not a sanitizer build";
  for (const Crash& c : CRASHES) {
    SCOPED_TRACE(c.check);
    const ChildResult r =
        run_probe(Format::Pretty, {"--test-threads=1", "--exact", "crash::" + c.check});
    EXPECT_FALSE(r.timed_out);
    if (c.signal == SIGABRT) {
      EXPECT_EQ(r.signal, SIGABRT);
    } else {
      EXPECT_TRUE(r.err.find("Sanitizer") != std::string::npos ||
                  r.err.find("runtime error:") != std::string::npos)
          << r.err.substr(0, 2000);
      EXPECT_TRUE(r.signal != 0 || r.exit_status != 0);
    }
  }
}

}  // namespace
}  // namespace e2e
