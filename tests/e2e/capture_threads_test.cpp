// Output of threads that a check starts lands in the check's captured output, however the thread
// was started, and so does what a check prints through the C library's stdout and stderr;
// capture_threads_main.cpp is the program, run as a child process. The bytes of its runs with one
// worker (each format, capture on and off, main's own threads and printfs, a thread outliving
// its check, a crash with a buffered line) are goldens of the capture's case list,
// scripts/capture_outputs.sh; here checks run at once keep to their own output, and the crash
// ends the process by its signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/sanitized.hpp"

namespace {

using testsupport::ChildResult;

ChildResult run(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  env.insert(env.begin(), "SCENERY_CHECK_UNSTABLE=1");
  return testsupport::run_program(CAPTURE_THREADS_PROGRAM, "capture_threads", args, env);
}

void expect_success(const ChildResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.err;
}

// The lines of a JSON report that tell a check passed, with its output, sorted.
std::vector<std::string> ok_lines(const std::string& out) {
  std::vector<std::string> finished;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(R"("event": "ok", "stdout")") != std::string::npos) finished.push_back(line);
  }
  std::sort(finished.begin(), finished.end());
  return finished;
}

// Checks running at once each get their own threads' output, not a neighbour's.
TEST(CapturedThreadsConcurrently, KeepToTheirOwnCheck) {
  const ChildResult one =
      run({"-Zunstable-options", "--format", "json", "--test-threads", "1", "--show-output"});
  const ChildResult r =
      run({"-Zunstable-options", "--format", "json", "--test-threads", "5", "--show-output"});
  expect_success(one);
  expect_success(r);
  // Each check's line as in the one-worker run, whose bytes are a golden.
  EXPECT_EQ(ok_lines(r.out).size(), 5u) << r.out;
  EXPECT_EQ(ok_lines(r.out), ok_lines(one.out));
  EXPECT_EQ(r.err, "");
}

// The checks that print through the C library's streams (C_STDIO=1).
ChildResult run_stdio(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  env.insert(env.begin(), "C_STDIO=1");
  return run(args, env);
}

// Checks running at once each get what they print through the C streams, not a neighbour's, the
// one that asks for a buffer for stdout among them.
TEST(CapturedCStdioConcurrently, KeepsToItsOwnCheck) {
  const std::vector<std::string> args = {"-Zunstable-options", "--format", "json", "--show-output"};
  std::vector<std::string> one_args = args;
  one_args.insert(one_args.end(), {"--test-threads", "1"});
  std::vector<std::string> many_args = args;
  many_args.insert(many_args.end(), {"--test-threads", "3"});
  const ChildResult one = run_stdio(one_args);
  const ChildResult r = run_stdio(many_args);
  expect_success(one);
  expect_success(r);
  EXPECT_EQ(ok_lines(r.out).size(), 3u) << r.out;
  EXPECT_EQ(ok_lines(r.out), ok_lines(one.out));
  EXPECT_EQ(r.err, "");
}

// A check that aborts after asking for a buffer for stdout and printing a line: the process ends
// by the signal and does not wait for the lock of direct writes that the report holds (the bytes,
// the line in the check's output, are the golden capture_threads_program/stdio_abort).
TEST(CStdioOfACrashedCheck, GoesOutAsTheProcessEnds) {
  if (testsupport::SANITIZED) {
    GTEST_SKIP() << "the sanitizer builds leave abort() to end the process at once";
  }
  const ChildResult r =
      run_stdio({"--test-threads", "1", "stdio::with_a_buffer"}, {"ABORT_WITH_A_BUFFER=1"});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGABRT);
}

}  // namespace
