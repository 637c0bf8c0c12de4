// Running a built program as a child process and collecting its output and ending, for tests.
#ifndef TESTS_SUPPORT_SUBPROCESS_HPP
#define TESTS_SUPPORT_SUBPROCESS_HPP

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

/// How the child's standard output is connected.
enum class StdoutMode { Pipe, Closed, BrokenPipe };

struct ProcessSpec {
  std::vector<std::string> args;  ///< program path first
  /// Variables to set (a value) or remove (nullopt), applied over this process's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  StdoutMode stdout_mode = StdoutMode::Pipe;
};

struct ProcessResult {
  std::string out;
  std::string err;
  int exit_code = -1;  ///< -1 when the child was ended by a signal
  int signal = 0;      ///< the ending signal, or 0
};

inline std::vector<std::string> child_environment(const ProcessSpec& spec) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool overridden = false;
    for (const auto& change : spec.env) overridden = overridden || change.first == name;
    if (!overridden) env.push_back(text);
  }
  for (const auto& [name, value] : spec.env) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

inline void drain(std::array<int, 2> fds, std::string& out, std::string& err) {
  std::array<pollfd, 2> polls = {pollfd{fds[0], POLLIN, 0}, pollfd{fds[1], POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&out, &err};
  int open = 0;
  for (const pollfd& p : polls) open += p.fd >= 0 ? 1 : 0;
  while (open > 0) {
    if (::poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (std::size_t i = 0; i < polls.size(); ++i) {
      if (polls[i].fd < 0 || polls[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(polls[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(polls[i].fd);
        polls[i].fd = -1;
        --open;
      }
    }
  }
}

/// Starts the program, waits for it and returns what it wrote and how it ended.
inline ProcessResult run_process(const ProcessSpec& spec) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (spec.stdout_mode) {
    case StdoutMode::Pipe:
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
      break;
    case StdoutMode::Closed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case StdoutMode::BrokenPipe:
      // The reading end is closed below before the child starts, so its writes hit a pipe
      // without a reader.
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
      ::close(out_pipe[0]);
      out_pipe[0] = -1;
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  std::vector<std::string> env = child_environment(spec);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = spec.args;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + spec.args[0] + ": " + std::strerror(rc));

  ProcessResult result;
  drain({out_pipe[0], err_pipe[0]}, result.out, result.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

/// The text with every failure header's thread id replaced by "TID", for comparisons.
inline std::string without_thread_ids(std::string_view text) {
  constexpr std::string_view OPEN = "thread '";
  constexpr std::string_view AFTER_ID = ") failed at ";
  std::string out;
  std::size_t done = 0;
  std::size_t from = 0;
  while ((from = text.find(OPEN, from)) != std::string_view::npos) {
    from += OPEN.size();
    const std::size_t line_end = std::min(text.find('\n', from), text.size());
    const std::size_t close = text.find("' (", from);
    if (close == std::string_view::npos || close > line_end) continue;
    const std::size_t first = close + 3;
    std::size_t last = first;
    while (last < text.size() && text[last] >= '0' && text[last] <= '9') ++last;
    if (last == first || text.substr(last, AFTER_ID.size()) != AFTER_ID) continue;
    out.append(text.substr(done, first - done));
    out += "TID";
    done = last;
    from = last;
  }
  out.append(text.substr(done));
  return out;
}

/// The text with the line and column after each "`path`:" replaced by "L:C".
inline std::string without_positions(std::string_view text, std::string_view path) {
  std::string out;
  std::size_t done = 0;
  std::size_t from = 0;
  const auto digits_end = [&](std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
  };
  while ((from = text.find(path, from)) != std::string_view::npos) {
    from += path.size();
    if (from >= text.size() || text[from] != ':') continue;
    const std::size_t line_end = digits_end(from + 1);
    if (line_end == from + 1 || line_end >= text.size() || text[line_end] != ':') continue;
    const std::size_t col_end = digits_end(line_end + 1);
    if (col_end == line_end + 1) continue;
    out.append(text.substr(done, from + 1 - done));
    out += "L:C";
    done = col_end;
    from = col_end;
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace testsupport

#endif
