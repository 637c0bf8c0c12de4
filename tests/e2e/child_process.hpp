// Running a program as a child process with chosen arguments, environment and standard output.
#ifndef TESTS_E2E_CHILD_PROCESS_HPP
#define TESTS_E2E_CHILD_PROCESS_HPP

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

/// What the child's standard output is.
enum class Stdout {
  Pipe,        ///< a pipe read into ChildResult::out
  Closed,      ///< closed before the program starts
  DevFull,     ///< /dev/full: every write fails with ENOSPC
  BrokenPipe,  ///< a pipe whose reading end is already closed
};

struct ChildSpec {
  std::string path;               ///< the program to run
  std::vector<std::string> args;  ///< argv, program name first
  std::vector<std::string> env;   ///< the whole environment, "NAME=VALUE" each
  Stdout stdout_mode = Stdout::Pipe;
  std::chrono::seconds timeout{60};  ///< the child is killed after this long
};

struct ChildResult {
  std::string out;
  std::string err;
  int exit_status = -1;  ///< when it exited
  int signal = 0;        ///< when a signal ended it
  bool timed_out = false;
};

/// Starts the child with the broken-pipe signal at its default action and standard input on
/// /dev/null, collects both streams until they close and waits for it.
ChildResult run_child(const ChildSpec& spec);

/// Replaces the volatile parts of a report: "finished in 0.01s" becomes "finished in X.XXs",
/// a check time "<0.003s>" becomes "<X.XXXs>", a thread id "' (12345) failed at" becomes
/// "' (TID) failed at", and a runner source position "runner/x.cpp:12:7:" becomes
/// "runner/x.cpp:L:C:".
std::string normalise(std::string text);

}  // namespace e2e

#endif
