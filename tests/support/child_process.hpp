// Running a program under faults: closed or failing standard streams, a reader that goes away,
// another user with a process limit.
#ifndef TESTS_E2E_FAULT_PROCESS_HPP
#define TESTS_E2E_FAULT_PROCESS_HPP

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

/// What one standard descriptor of the child is.
enum class Stream {
  Pipe,        ///< a pipe read into FaultResult (output) / the null device (input)
  Closed,      ///< closed before the program starts
  DevFull,     ///< /dev/full: every write fails with ENOSPC
  BrokenPipe,  ///< a pipe whose reading end is already closed (output only)
};

struct FaultSpec {
  std::string path;               ///< the program to run
  std::vector<std::string> args;  ///< argv, program name first
  std::vector<std::string> env;   ///< the whole environment, "NAME=VALUE" each
  Stream in = Stream::Pipe;
  Stream out = Stream::Pipe;
  Stream err = Stream::Pipe;
  /// With out == Pipe: the reader closes its end as soon as the output holds this text.
  std::optional<std::string> stop_reading_after;
  /// Run as this user and group (the caller must be root), with at most `max_processes`
  /// processes and threads for that user.
  std::optional<uid_t> user;
  std::optional<unsigned long> max_processes;
  std::chrono::seconds timeout{120};  ///< the child is killed after this long
};

struct FaultResult {
  std::string out;
  std::string err;
  int exit_status = -1;  ///< when it exited
  int signal = 0;        ///< when a signal ended it
  bool timed_out = false;
};

/// Starts the child with the broken-pipe signal at its default action and no core file,
/// collects its output until both streams close and waits for it.
FaultResult run_fault_child(const FaultSpec& spec);

/// The environment every fault run starts from: PATH and the caller's sanitizer options, with
/// ThreadSanitizer halting at its first report when the caller sets nothing for it.
std::vector<std::string> base_environment();

}  // namespace e2e

#endif
