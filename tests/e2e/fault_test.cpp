// Fault tests of the built programs: failing streams and log files, refused threads, checks that
// end the process, very large output, many threads, arguments and bad environment values. Each
// asserts the exact exit status and message, and that no line already reported is lost.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {
namespace {

using namespace testsupport;

#if defined(__SANITIZE_THREAD__)
constexpr bool THREAD_SANITIZED = true;
#else
constexpr bool THREAD_SANITIZED = false;
#endif

const std::string NOTE =
    "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n";
const std::string GATE = "SCENERY_CHECK_UNSTABLE=1";
const std::string FAILS_MESSAGE = "assertion `left == right` failed\n  left: 2\n right: 3";
const std::string LOG_WARNING = "warning: `--logfile` is deprecated";
const std::string IO_ERROR = "error: io error when listing tests: ";
// The unprivileged user the process-limit and permission cases run as.
constexpr uid_t NOBODY = 65534;

struct Program {
  const char* path;
  const char* name;
};
const Program BAKE{E2E_SCENERY_BAKE_PATH, "scenery-bake"};
const Program PROBE{E2E_PROBE_PATH, "probe"};
const Program FAULTS{E2E_FAULT_PROBE_PATH, "faults"};

ChildSpec spec_of(const Program& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}) {
  ChildSpec spec;
  spec.path = program.path;
  spec.args.push_back(program.name);
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = base_environment();
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  return spec;
}

ChildResult run(const Program& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}) {
  return run_child(spec_of(program, args, env));
}

// The exit status, and no hang, no signal and no sanitizer report on the way.
void expect_exit(const ChildResult& r, int status) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, status);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err.substr(0, 4000);
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err.substr(0, 4000);
}

std::string result_line(const std::string& verdict, int passed, int failed, int filtered) {
  return "\ntest result: " + verdict + ". " + std::to_string(passed) + " passed; " +
         std::to_string(failed) + " failed; 0 ignored; 0 measured; " + std::to_string(filtered) +
         " filtered out; finished in X.XXs\n\n";
}

std::string failure_text(const std::string& thread, const std::string& path,
                         const std::string& message) {
  const std::string named = thread.find("' of check ") == std::string::npos ? "'" : "";
  return "\nthread '" + thread + named + " (TID) failed at " + path + ":L:C:\n" + message + "\n" +
         NOTE;
}

// A failure report of the runner itself on the main thread, raised at one of its sources.
void expect_main_failure(const ChildResult& r, const std::string& message) {
  expect_exit(r, 101);
  EXPECT_EQ(r.out, "");
  const std::string err = normalise(r.err);
  EXPECT_TRUE(err.starts_with("\nthread 'main' (TID) failed at runner/")) << err.substr(0, 300);
  EXPECT_TRUE(err.ends_with(":L:C:\n" + message + "\n" + NOTE)) << err.substr(0, 300);
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A fresh directory, removed with everything in it; readable by every user.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // A spec that runs a copy of the program, placed here, as the unprivileged user: the build
  // tree may lie where that user cannot reach.
  ChildSpec as_nobody(const Program& program, const std::vector<std::string>& args) const {
    const std::filesystem::path copy = dir_ / program.name;
    std::filesystem::copy_file(program.path, copy,
                               std::filesystem::copy_options::overwrite_existing);
    ChildSpec spec = spec_of(program, args);
    spec.path = copy.string();
    spec.user = NOBODY;
    return spec;
  }
  TempDir tmp_;
  const std::filesystem::path& dir_ = tmp_.path();
};

// ---------------------------------------------------------------------------------------------
// Standard streams

using FaultStreams = Scratch;

// Standard output closed at start: the report goes to the null device, the run succeeds and the
// log file still holds every result. A full device or a pipe without reader: the first report
// write fails, the error line goes to standard error, status 101, and nothing was handled.
TEST_F(FaultStreams, StandardOutputThatIsClosedOrFails) {
  const std::string log = path("run.log");
  const ChildResult reference = run(BAKE, {"--test-threads=1", "--logfile", log});
  expect_exit(reference, 0);
  const std::string all_results = read_file(log);
  ASSERT_EQ(std::count(all_results.begin(), all_results.end(), '\n'), 16) << all_results;

  struct Case {
    Stream out;
    int status;
    std::string err;
    std::string log;
  };
  const Case cases[] = {
      {Stream::Closed, 0, LOG_WARNING, all_results},
      {Stream::DevFull, 101, LOG_WARNING + IO_ERROR + "No space left on device (os error 28)\n",
       ""},
      {Stream::BrokenPipe, 101, LOG_WARNING + IO_ERROR + "Broken pipe (os error 32)\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::filesystem::remove(log);
    ChildSpec spec = spec_of(BAKE, {"--test-threads=1", "--logfile", log});
    spec.out = c.out;
    const ChildResult r = run_child(spec);
    expect_exit(r, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(log), c.log);
  }
}

// The reader goes away in the middle of a run: what it read is exactly what was reported up to
// then, the run stops at the next write with the error line, and the log file holds every
// result that was handled, the one whose report line failed included.
TEST_F(FaultStreams, ReaderLeavesDuringTheRun) {
  const std::string log = path("run.log");
  ChildSpec spec = spec_of(
      PROBE, {"--test-threads=1", "--logfile", log, "passes", "prints", "slow", "starts_thread"});
  // The reader leaves while probe::slow runs, before its result line is written.
  spec.stop_reading_after = "test probe::slow ... ";
  const ChildResult r = run_child(spec);
  expect_exit(r, 101);
  EXPECT_EQ(r.out,
            "\nrunning 4 tests\n"
            "test probe::passes ... ok\n"
            "test probe::prints ... ok\n"
            "test probe::slow ... ");
  EXPECT_EQ(r.err, LOG_WARNING + IO_ERROR + "Broken pipe (os error 32)\n");
  EXPECT_EQ(read_file(log), "ok probe::passes\nok probe::prints\nok probe::slow\n");
}

// Standard error closed, full or without reader, while a failure text, the log warning and the
// report are written: standard output and the log are the same as with a working standard
// error. Standard input closed changes nothing either, nor do all three closed.
TEST_F(FaultStreams, StandardErrorOrInputThatIsClosedOrFails) {
  const std::string log = path("run.log");
  const std::vector<std::string> args = {
      "--test-threads=1", "--no-capture", "--logfile", log, "fails", "passes"};
  // The bytes of this run with working streams are the golden e2e_fault_probe/nocapture_logfile.
  const ChildResult reference = run(FAULTS, args);
  expect_exit(reference, 101);
  const std::string results = read_file(log);
  EXPECT_EQ(results, "failed fault::fails\nok fault::passes\n");

  for (const Stream err : {Stream::Closed, Stream::DevFull, Stream::BrokenPipe}) {
    SCOPED_TRACE(static_cast<int>(err));
    std::filesystem::remove(log);
    ChildSpec spec = spec_of(FAULTS, args);
    spec.err = err;
    const ChildResult r = run_child(spec);
    expect_exit(r, 101);
    EXPECT_EQ(normalise(r.out), normalise(reference.out));
    EXPECT_EQ(read_file(log), results);
  }

  ChildSpec no_input = spec_of(FAULTS, args);
  no_input.in = Stream::Closed;
  const ChildResult r = run_child(no_input);
  expect_exit(r, 101);
  EXPECT_EQ(normalise(r.out), normalise(reference.out));
  EXPECT_EQ(normalise(r.err), normalise(reference.err));

  // All three closed: each is reopened on the null device in its own place, so the log file is
  // not mistaken for one of them and gets exactly the results.
  std::filesystem::remove(log);
  ChildSpec none = spec_of(FAULTS, args);
  none.in = none.out = none.err = Stream::Closed;
  expect_exit(run_child(none), 101);
  EXPECT_EQ(read_file(log), results);
}

// An option error with standard error closed: still status 101 and nothing on standard output.
TEST(FaultStreamsOptions, OptionErrorWithStandardErrorClosed) {
  ChildSpec spec = spec_of(BAKE, {"--bogus"});
  spec.err = Stream::Closed;
  const ChildResult r = run_child(spec);
  expect_exit(r, 101);
  EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------------------------
// Log file

using FaultLogFile = Scratch;

// A log path that cannot be created stops the run before anything is reported; a log on a full
// device stops it at the first log line, after the report pieces already written.
TEST_F(FaultLogFile, UnusableLogFiles) {
  const ChildResult directory = run(FAULTS, {"--logfile", dir_.string(), "passes"});
  expect_exit(directory, 101);
  EXPECT_EQ(directory.out, "");
  EXPECT_EQ(directory.err, LOG_WARNING + IO_ERROR + "Is a directory (os error 21)\n");

  const ChildResult full =
      run(FAULTS, {"--logfile=/dev/full", "--test-threads=1", "fails", "passes"});
  expect_exit(full, 101);
  EXPECT_EQ(full.out, "\nrunning 2 tests\ntest fault::fails ... ");
  EXPECT_EQ(full.err, LOG_WARNING + IO_ERROR + "No space left on device (os error 28)\n");

  const ChildResult listed = run(FAULTS, {"--list", "--logfile", "/dev/full"});
  expect_exit(listed, 101);
  EXPECT_EQ(listed.out, "fault::fails: test\n");
  EXPECT_EQ(listed.err, LOG_WARNING + IO_ERROR + "No space left on device (os error 28)\n");
}

// A log path in a directory the user may not write to.
TEST_F(FaultLogFile, PermissionDenied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const ChildResult r = run_child(as_nobody(FAULTS, {"--logfile", path("run.log"), "passes"}));
  expect_exit(r, 101);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, LOG_WARNING + IO_ERROR + "Permission denied (os error 13)\n");
}

// ---------------------------------------------------------------------------------------------
// Threads refused for real

// Lets the user of the run have one process (this one) and no thread.
void limit_processes(ChildSpec& spec) {
  spec.max_processes = 1;
  // At exit LeakSanitizer stops the process's threads from a tracer thread of its own; the limit
  // refuses that thread as well, and the sanitizer then dies with a fatal error of its own
  // instead of checking. The leak check is left to every other run.
  const auto asan = std::find_if(spec.env.begin(), spec.env.end(), [](const std::string& v) {
    return v.starts_with("ASAN_OPTIONS=");
  });
  if (asan == spec.env.end()) {
    spec.env.push_back("ASAN_OPTIONS=detect_leaks=0");
  } else {
    *asan += ":detect_leaks=0";
  }
}

// With a process limit the user has already reached, every worker thread is refused for lack
// of resources: each check runs on the main thread, whose name its failure text shows, and the
// report is otherwise the usual one.
using FaultThreads = Scratch;

TEST_F(FaultThreads, ProcessLimitRunsChecksOnTheMainThread) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  ChildSpec spec = as_nobody(FAULTS, {"--test-threads=2", "fails", "passes"});
  limit_processes(spec);
  const ChildResult r = run_child(spec);
  expect_exit(r, 101);
  EXPECT_EQ(normalise(r.out),
            "\nrunning 2 tests\n"
            "test fault::fails ... FAILED\n"
            "test fault::passes ... ok\n"
            "\nfailures:\n\n"
            "---- fault::fails stdout ----\n" +
                failure_text("main", "tests/programs/fault_probe_main.cpp", FAILS_MESSAGE) +
                "\n"
                "\nfailures:\n"
                "    fault::fails\n" +
                result_line("FAILED", 1, 1, 5));
  EXPECT_EQ(r.err, "");

  const ChildResult reference = run(BAKE, {"--test-threads=1"});
  ChildSpec bake = as_nobody(BAKE, {"--test-threads=1"});
  limit_processes(bake);
  const ChildResult limited = run_child(bake);
  expect_exit(limited, 0);
  EXPECT_EQ(normalise(limited.out), normalise(reference.out));
  EXPECT_EQ(limited.err, "");
}

// ---------------------------------------------------------------------------------------------
// Checks that end the process without unwinding

// A check that ends the process without unwinding, also from a thread it started: the process
// ends by SIGABRT (the bytes, the captured output first, then the failure text, are the goldens
// e2e_fault_probe/terminates_in_thread and e2e_fault_probe/throws_through_noexcept).
TEST(FaultAbort, EndsBySigabrt) {
  for (const std::string check : {"terminates_in_thread", "throws_through_noexcept"}) {
    SCOPED_TRACE(check);
    const ChildResult r = run(FAULTS, {"--test-threads=1", check});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, SIGABRT);
  }
}

// ---------------------------------------------------------------------------------------------
// Volume: output, threads, arguments

// The 100 MiB that fault::prints_100mb writes, line by line.
std::string big_output() {
  std::string out;
  out.reserve(100u << 20);
  std::string line(100, '.');
  line.back() = '\n';
  for (std::size_t i = 0; i < (1u << 20); ++i) {
    std::snprintf(line.data(), 13, "big %07zu ", i);
    line[12] = '.';
    out += line;
  }
  return out;
}

// Compares a report that holds `middle` verbatim between `head` and `tail` (tail normalised).
void expect_around(const std::string& out, const std::string& head, const std::string& middle,
                   const std::string& tail) {
  ASSERT_GE(out.size(), head.size() + middle.size()) << out.substr(0, 500);
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_TRUE(out.compare(head.size(), middle.size(), middle) == 0);
  EXPECT_EQ(normalise(out.substr(head.size() + middle.size())), tail);
}

// The peak resident memory in KiB that a fault probe run with FAULT_REPORT_PEAK wrote last.
long peak_kib(const ChildResult& r) {
  const std::size_t at = r.err.rfind("peak: ");
  return at == std::string::npos ? -1 : std::stol(r.err.substr(at + 6));
}

// A check that prints 100 MiB: captured (and shown with --show-output) or straight through,
// every byte arrives once, the run reports, and memory stays within a few times the output.
TEST(FaultVolume, HundredMegabytesOfOutput) {
  const std::vector<std::string> peak = {"FAULT_REPORT_PEAK=1"};
  const ChildResult shown =
      run(FAULTS, {"--test-threads=1", "--show-output", "prints_100mb"}, peak);
  const ChildResult direct =
      run(FAULTS, {"--test-threads=1", "--no-capture", "prints_100mb"}, peak);
  const ChildResult kept = run(FAULTS, {"--test-threads=1", "prints_100mb"}, peak);
  const std::string big = big_output();
  const std::string tail = result_line("ok", 1, 0, 6);

  expect_exit(shown, 0);
  expect_around(shown.out,
                "\nrunning 1 test\ntest fault::prints_100mb ... ok\n\nsuccesses:\n\n"
                "---- fault::prints_100mb stdout ----\n",
                big, "\n\nsuccesses:\n    fault::prints_100mb\n" + tail);
  expect_exit(direct, 0);
  expect_around(direct.out, "\nrunning 1 test\ntest fault::prints_100mb ... ", big, "ok\n" + tail);
  expect_exit(kept, 0);
  EXPECT_EQ(normalise(kept.out), "\nrunning 1 test\ntest fault::prints_100mb ... ok\n" + tail);

  // Sanitizers keep freed memory in quarantine, so peaks are bounded without them only.
  if (!SANITIZED) {
    EXPECT_LT(peak_kib(kept), 160 * 1024) << kept.err;     // the capture buffer is 100 MiB
    EXPECT_LT(peak_kib(shown), 400 * 1024) << shown.err;   // and the text that shows it
    EXPECT_LT(peak_kib(direct), 32 * 1024) << direct.err;  // nothing is held
  }
}

// 100 threads started by one check all print 100 lines: each line arrives whole, captured or
// not.
TEST(FaultVolume, HundredThreadsPrinting) {
  std::vector<std::string> expected;
  for (int t = 0; t < 100; ++t) {
    for (int l = 0; l < 100; ++l)
      expected.push_back("thread " + std::to_string(t) + " line " + std::to_string(l) +
                         " printed whole");
  }
  std::sort(expected.begin(), expected.end());
  const std::string tail = result_line("ok", 1, 0, 6);

  const ChildResult shown = run(FAULTS, {"--test-threads=1", "--show-output", "hundred_threads"});
  expect_exit(shown, 0);
  const std::string head =
      "\nrunning 1 test\ntest fault::hundred_threads ... ok\n\nsuccesses:\n\n"
      "---- fault::hundred_threads stdout ----\n";
  const std::string shown_tail = "\n\nsuccesses:\n    fault::hundred_threads\n" + tail;
  const std::string out = normalise(shown.out);
  ASSERT_TRUE(out.starts_with(head)) << out.substr(0, 500);
  ASSERT_TRUE(out.ends_with(shown_tail))
      << out.substr(out.size() - std::min<std::size_t>(500, out.size()));
  EXPECT_EQ(sorted_lines(out.substr(head.size(), out.size() - head.size() - shown_tail.size())),
            expected);

  const ChildResult direct = run(FAULTS, {"--test-threads=1", "--no-capture", "hundred_threads"});
  expect_exit(direct, 0);
  const std::string direct_head = "\nrunning 1 test\ntest fault::hundred_threads ... ";
  const std::string direct_out = normalise(direct.out);
  ASSERT_TRUE(direct_out.starts_with(direct_head)) << direct_out.substr(0, 500);
  ASSERT_TRUE(direct_out.ends_with("ok\n" + tail));
  EXPECT_EQ(sorted_lines(direct_out.substr(
                direct_head.size(), direct_out.size() - direct_head.size() - 3 - tail.size())),
            expected);
}

// 10,000 filters and 10,000 skip patterns select as few do; 1000 worker threads for 16 checks
// run them all.
TEST(FaultVolume, ManyArgumentsAndThreads) {
  std::vector<std::string> args = {"--test-threads=1", "parse_hex_u32"};
  for (int i = 0; i < 10000; ++i) {
    args.push_back("no_such_check_" + std::to_string(i));
    args.push_back("--skip=no_such_skip_" + std::to_string(i));
  }
  const ChildResult filtered = run(BAKE, args);
  const ChildResult few = run(BAKE, {"--test-threads=1", "parse_hex_u32"});
  expect_exit(filtered, 0);
  EXPECT_TRUE(normalise(few.out).starts_with("\nrunning 2 tests\n")) << few.out;
  EXPECT_EQ(normalise(filtered.out), normalise(few.out));
  EXPECT_EQ(filtered.err, "");

  const ChildResult reference = run(BAKE, {"--test-threads=1"});
  const ChildResult many = run(BAKE, {"--test-threads", "1000"});
  expect_exit(many, 0);
  EXPECT_EQ(sorted_lines(normalise(many.out)), sorted_lines(normalise(reference.out)));
  EXPECT_EQ(many.err, "");
}

// ---------------------------------------------------------------------------------------------
// Worker stack sizes the platform cannot give

// A stack too small for the runner's own work gets the smallest it needs, and the checks still
// run and fail as usual on it; one beyond any address space cannot be had, so the check runs on
// the main thread.
TEST(FaultStack, ExtremeStackSizes) {
  const std::vector<std::string> args = {"--show-output", "--exact", "fault::stack_size"};
  const auto stack_line = [&](const std::string& setting) {
    const ChildResult r = run(FAULTS, args, {"SCENERY_CHECK_MIN_STACK=" + setting});
    expect_exit(r, 0);
    const std::size_t at = r.out.find("stack: ");
    return at == std::string::npos ? r.out : r.out.substr(at, r.out.find('\n', at) - at);
  };
  // Below what the runner needs for its own work on a worker: 64 KiB. ThreadSanitizer enlarges
  // small stacks further when the thread starts, to make room for its own per-thread state.
  for (const std::string& tiny : {std::string("1"), std::to_string(PTHREAD_STACK_MIN)}) {
    SCOPED_TRACE(tiny);
    const std::string line = stack_line(tiny);
    ASSERT_TRUE(line.starts_with("stack: ") && line.ends_with(" on fault::stack_size")) << line;
    const std::size_t size = std::stoul(line.substr(7));
    if (THREAD_SANITIZED) {
      EXPECT_GE(size, 65536u);
    } else {
      EXPECT_EQ(size, 65536u);
    }
  }
  for (const char* beyond : {"1125899906842624", "18446744073709547520", "18446744073709551615"}) {
    SCOPED_TRACE(beyond);
    EXPECT_TRUE(stack_line(beyond).ends_with(" on main"));
  }

  // The smallest stack is enough for a failure text with a full backtrace, and for every check
  // of scenery-bake.
  const ChildResult failing = run(FAULTS, {"--exact", "fault::fails"},
                                  {"SCENERY_CHECK_MIN_STACK=1", "SCENERY_BACKTRACE=full"});
  expect_exit(failing, 101);
  EXPECT_NE(failing.out.find("stack backtrace:\n"), std::string::npos) << failing.out;
  const ChildResult bake = run(BAKE, {"-q"}, {"SCENERY_CHECK_MIN_STACK=1"});
  expect_exit(bake, 0);
  EXPECT_EQ(normalise(bake.out), normalise(run(BAKE, {"-q"}).out));
}

// ---------------------------------------------------------------------------------------------
// Environment settings with odd values

// The five kinds of odd value, in table column order. The huge one is as long as a single
// environment string may be (the kernel refuses longer ones at exec): 128 KiB with its name.
enum Value { Empty, Huge, Negative, NonNumeric, NonUtf8, VALUE_KINDS };

std::string odd_value(Value kind, const std::string& variable) {
  switch (kind) {
    case Empty: return "";
    case Huge: return std::string(128 * 1024 - variable.size() - 2, '9');
    case Negative: return "-1";
    case NonNumeric: return "abc";
    case NonUtf8: return "\xff\xfe";
    case VALUE_KINDS: break;
  }
  return "";
}

// What a run shows: standard output that contains `text` (Shows) or does not (Hides), status 0
// unless given; an option error; or a failure report of the main thread. "{}" in a message
// stands for the value.
struct Outcome {
  enum How { Shows, Hides, OptionError, MainFailure } how;
  std::string text;
  int status = 0;
};

struct SettingRow {
  std::string variable;
  Program program;
  std::vector<std::string> args;
  std::vector<std::string> env;  // what else the row needs
  std::array<Outcome, VALUE_KINDS> outcomes;
};

std::string with_value(std::string text, const std::string& value) {
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

void expect_outcome(const ChildResult& r, const Outcome& expected, const std::string& value) {
  const std::string text = with_value(expected.text, value);
  switch (expected.how) {
    case Outcome::Shows:
      expect_exit(r, expected.status);
      EXPECT_NE(r.out.find(text), std::string::npos) << r.out.substr(0, 2000);
      break;
    case Outcome::Hides:
      expect_exit(r, expected.status);
      EXPECT_EQ(r.out.find(text), std::string::npos) << r.out.substr(0, 2000);
      EXPECT_NE(r.out.find("\ntest result: "), std::string::npos) << r.out.substr(0, 2000);
      break;
    case Outcome::OptionError:
      expect_exit(r, 101);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "error: " + text + "\n");
      break;
    case Outcome::MainFailure: expect_main_failure(r, text); break;
  }
}

class FaultEnvironment : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    // A terminal description that no system directory holds, compiled into the scratch one.
    ChildSpec tic;
    tic.path = "/usr/bin/tic";
    tic.args = {"tic", "-x", "-o", dir_.string(),
                std::string(SCENERY_SOURCE_DIR) + "/tests/terminal/fixtures/eight.ti"};
    tic.env = base_environment();
    const ChildResult compiled = run_child(tic);
    ASSERT_EQ(compiled.exit_status, 0) << compiled.err;
  }
};

// Every setting with an empty, a huge, a negative, a non-numeric and a non-UTF-8 value gives
// the outcome its rules say, never a crash or a hang. A value that is not UTF-8 counts as
// unset, except for the two backtrace settings, which only ask whether a value is there.
TEST_F(FaultEnvironment, OddValuesOfEverySetting) {
  const std::string one = "tests::parse_hex_u32_rejects_decimal";
  const std::string ran = "test " + one + " ... ok\n";
  const std::string terminfo = "TERMINFO=" + dir_.string();
  const std::string terminfo_dirs = "TERMINFO_DIRS=" + dir_.string();
  const Outcome runs{Outcome::Shows, ran};
  const Outcome plain{Outcome::Hides, "\x1b"};
  const Outcome colour{Outcome::Shows, "\x1b[32mok"};
  const auto five = [](const Outcome& o) {
    return std::array<Outcome, VALUE_KINDS>{o, o, o, o, o};
  };
  const auto four_then = [](const Outcome& o, const Outcome& last) {
    return std::array<Outcome, VALUE_KINDS>{o, o, o, o, last};
  };
  const auto duration = [&](const std::string& variable) {
    return SettingRow{variable,
                      BAKE,
                      {"-Zunstable-options", "--report-time", "--exact", one},
                      {GATE},
                      four_then({Outcome::MainFailure,
                                 "Duration variable " + variable +
                                     " expected to have 2 numbers separated by comma, but got {}"},
                                {Outcome::Shows, "test " + one + " ... ok <"})};
  };

  const SettingRow rows[] = {
      {"SCENERY_CHECK_UNSTABLE",
       BAKE,
       {"-Zunstable-options", "--exact", one},
       {},
       four_then(runs, {Outcome::OptionError,
                        "the option `Z` is only accepted on the development channel (set "
                        "SCENERY_CHECK_UNSTABLE to enable it)"})},
      {"SCENERY_CHECK_THREADS",
       BAKE,
       {"--exact", one},
       {},
       four_then(
           {Outcome::MainFailure, "SCENERY_CHECK_THREADS is `{}`, should be a positive integer"},
           runs)},
      {"SCENERY_CHECK_NOCAPTURE",
       PROBE,
       {"--test-threads=1", "prints"},
       {},
       four_then({Outcome::Shows, "test probe::prints ... printed to stdout\nok\n"},
                 {Outcome::Hides, "printed to stdout"})},
      {"SCENERY_CHECK_SHUFFLE",
       BAKE,
       {"-Zunstable-options", "--exact", one},
       {GATE},
       four_then({Outcome::Shows, "running 1 test (shuffle seed: "},
                 {Outcome::Shows, "running 1 test\n"})},
      {"SCENERY_CHECK_SHUFFLE_SEED",
       BAKE,
       {"-Zunstable-options", "--exact", one},
       {GATE},
       four_then({Outcome::MainFailure, "SCENERY_CHECK_SHUFFLE_SEED is `{}`, should be a number"},
                 {Outcome::Shows, "running 1 test\n"})},
      duration("SCENERY_CHECK_TIME_UNIT"),
      duration("SCENERY_CHECK_TIME_INTEGRATION"),
      duration("SCENERY_CHECK_TIME_DOC"),
      {"SCENERY_CHECK_MIN_STACK",
       FAULTS,
       {"--show-output", "--exact", "fault::stack_size"},
       {},
       five({Outcome::Shows, "stack: 2097152 on fault::stack_size\n"})},
      {"SCENERY_BACKTRACE",
       FAULTS,
       {"--exact", "fault::fails"},
       {},
       five({Outcome::Shows, "\nstack backtrace:\n", 101})},
      {"SCENERY_ERROR_BACKTRACE", BAKE, {"--exact", one}, {}, five(runs)},
      {"TERM", BAKE, {"--color=always", "--exact", one}, {terminfo}, five(plain)},
      {"TERMINFO",
       BAKE,
       {"--color=always", "--exact", one},
       {"TERM=fixture-eight", terminfo_dirs},
       five(colour)},
      {"TERMINFO_DIRS",
       BAKE,
       {"--color=always", "--exact", one},
       {"TERM=fixture-eight"},
       five(plain)},
      {"MSYSCON", BAKE, {"--color=always", "--exact", one}, {"TERM=no-such-terminal"}, five(plain)},
  };
  for (const SettingRow& row : rows) {
    for (int kind = 0; kind < VALUE_KINDS; ++kind) {
      const std::string value = odd_value(static_cast<Value>(kind), row.variable);
      SCOPED_TRACE(row.variable + " value kind " + std::to_string(kind));
      std::vector<std::string> env = row.env;
      env.push_back(row.variable + "=" + value);
      expect_outcome(run(row.program, row.args, env), row.outcomes[static_cast<std::size_t>(kind)],
                     value);
    }
  }

  // The terminal rows would show colour with a usable value: the fixture is found through each
  // variable, and MSYSCON's one value brings the built-in description.
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"TERM=fixture-eight", terminfo},
        {"TERM=fixture-eight", terminfo_dirs},
        {"TERM=no-such-terminal", "MSYSCON=mintty.exe"}}) {
    SCOPED_TRACE(env.back());
    expect_outcome(run(BAKE, {"--color=always", "--exact", one}, env), colour, "");
  }
}

}  // namespace
}  // namespace e2e
