// Running a built program as a child process: chosen arguments and environment, standard streams
// that are pipes, closed, full or without reader, another user with a process limit, a limit of
// address space, a time limit; its output and how it ended are collected.
#ifndef TESTS_SUPPORT_CHILD_PROCESS_HPP
#define TESTS_SUPPORT_CHILD_PROCESS_HPP

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// What one standard descriptor of the child is.
enum class Stream {
  Pipe,        ///< a pipe read into ChildResult (output) / the null device (input)
  Closed,      ///< closed before the program starts
  DevFull,     ///< /dev/full: every write fails with ENOSPC
  BrokenPipe,  ///< a pipe whose reading end is already closed (output only)
};

struct ChildSpec {
  std::string path;               ///< the program to run
  std::vector<std::string> args;  ///< argv, program name first
  std::vector<std::string> env;   ///< the whole environment, "NAME=VALUE" each
  Stream in = Stream::Pipe;
  Stream out = Stream::Pipe;
  Stream err = Stream::Pipe;
  /// With out == Pipe: the reader closes its end as soon as the output holds this text.
  std::optional<std::string> stop_reading_after;
  /// With out == Pipe: the reader stops reading, its end left open, as soon as the output holds
  /// this text, so that the child's writes block once the pipe is full.
  std::optional<std::string> stall_reading_after;
  /// Run as this user and group (the caller must be root), with at most `max_processes`
  /// processes and threads for that user.
  std::optional<uid_t> user;
  std::optional<unsigned long> max_processes;
  /// At most this many bytes of address space for the child (its allocations fail beyond).
  std::optional<unsigned long> address_space_limit;
  std::chrono::seconds timeout{120};  ///< the child is killed after this long
  /// Signals sent to the child, each once, in order: a signal goes `delay` after the child's
  /// standard output (or, with `on_err`, its standard error) first holds `text` and the signal
  /// before it has gone.
  struct SignalAt {
    std::string text;
    int signal = 0;
    std::chrono::milliseconds delay{0};
    bool on_err = false;
  };
  std::vector<SignalAt> signals;
};

struct ChildResult {
  std::string out;
  std::string err;
  int exit_status = -1;  ///< when it exited
  int signal = 0;        ///< when a signal ended it
  bool timed_out = false;
};

/// Starts the child with the broken-pipe and interrupt signals at their default actions and no
/// core file, collects its output until both streams close and waits for it.
ChildResult run_child(const ChildSpec& spec);

/// A clean environment: PATH and the caller's sanitizer options, with ThreadSanitizer halting
/// at its first report when the caller sets nothing for it. No TERM, so reports are plain, and no
/// other setting of the caller leaks in.
std::vector<std::string> base_environment();

/// This process's environment with `changes` applied: a value sets the variable, nullopt
/// removes it.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes);

/// Runs `path` with argv[0] = `name`, the given arguments, and `env` added to the clean
/// environment of base_environment().
ChildResult run_program(const std::string& path, const std::string& name,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}, Stream out = Stream::Pipe);

/// Runs the shell command `command` with `path` appended, quoted; its exit status (as pclose
/// gives it) and what it printed on standard output and error.
std::pair<int, std::string> run_tool(const std::string& command, const std::string& path);

/// Whether the shell finds `command`.
bool have_command(const char* command);

}  // namespace testsupport

#endif
