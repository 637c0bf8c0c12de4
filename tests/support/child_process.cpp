// Starting a child with fork and exec, feeding it its descriptors, collecting it.
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

extern char** environ;

namespace testsupport {

namespace {

// Descriptors the parent hands over are kept above the standard ones, so that none of them is
// ever the descriptor it is moved onto (dup2 onto itself would keep close-on-exec).
int above_standard(int fd) {
  if (fd < 0) throw std::runtime_error("open or pipe failed: " + std::to_string(errno));
  if (fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  if (moved < 0) throw std::runtime_error("fcntl failed");
  return moved;
}

int open_high(const char* path, int flags) {
  return above_standard(::open(path, flags | O_CLOEXEC));
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return Pipe{above_standard(fds[0]), above_standard(fds[1])};
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void child_fail(const char* what) {
  const int saved = errno;
  (void)!::write(2, what, __builtin_strlen(what));
  _exit(saved == 0 ? 126 : 127);
}

}  // namespace

std::vector<std::string> base_environment() {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(variable))
      env.push_back(std::string(variable) + "=" + value);
  }
  // ThreadSanitizer goes on after a report by default and sets its own status only at a normal
  // exit; a child that ends with _Exit(101) would hide the report behind the expected status.
  if (std::getenv("TSAN_OPTIONS") == nullptr) env.push_back("TSAN_OPTIONS=halt_on_error=1");
  return env;
}

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool changed = false;
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) env.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

ChildResult run_child(const ChildSpec& spec) {
  // Every descriptor the child takes over, opened before the fork.
  int in_fd = spec.in == Stream::Pipe ? open_high("/dev/null", O_RDONLY) : -1;
  // The descriptor the child writes one output stream to; `pipe` holds the pipe, if any.
  const auto output_fd = [](Stream stream, Pipe& pipe) {
    switch (stream) {
      case Stream::Pipe:
      case Stream::BrokenPipe:
        pipe = make_pipe();
        if (stream == Stream::BrokenPipe) close_fd(pipe.read);
        return pipe.write;
      case Stream::DevFull: return open_high("/dev/full", O_WRONLY);
      case Stream::Closed: break;
    }
    return -1;
  };
  Pipe out, err;
  int out_fd = output_fd(spec.out, out);
  int err_fd = output_fd(spec.err, err);

  std::vector<char*> argv = c_strings(spec.args);
  std::vector<char*> envp = c_strings(spec.env);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The broken-pipe signal at its default action: a program that forgot to ignore it dies.
    // The interrupts too, which a shell that started the tests in the background ignores.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const int wanted[3] = {in_fd, out_fd, err_fd};
    for (int target = 0; target < 3; ++target) {
      if (wanted[target] >= 0) {
        if (::dup2(wanted[target], target) < 0) child_fail("dup2 failed\n");
      } else {
        ::close(target);
      }
    }
    if (spec.user) {
      const auto gid = static_cast<gid_t>(*spec.user);
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(*spec.user) != 0)
        child_fail("switching user failed\n");
    }
    // Lowered only after the switch: a switch into a user already over its limit would make
    // the exec itself fail.
    if (spec.max_processes) {
      const rlimit limit{*spec.max_processes, *spec.max_processes};
      if (::setrlimit(RLIMIT_NPROC, &limit) != 0) child_fail("setrlimit failed\n");
    }
    if (spec.address_space_limit) {
      const rlimit limit{*spec.address_space_limit, *spec.address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) child_fail("setrlimit failed\n");
    }
    ::execve(spec.path.c_str(), argv.data(), envp.data());
    child_fail("exec failed\n");
  }
  close_fd(in_fd);
  close_fd(out.write);
  close_fd(err.write);
  if (spec.out == Stream::DevFull) close_fd(out_fd);
  if (spec.err == Stream::DevFull) close_fd(err_fd);

  ChildResult result;
  std::vector<pollfd> fds;
  if (out.read >= 0) fds.push_back({out.read, POLLIN, 0});
  if (err.read >= 0) fds.push_back({err.read, POLLIN, 0});
  const auto give_up = std::chrono::steady_clock::now() + spec.timeout;
  std::vector<char> buf(1 << 16);
  // The next signal to send, and when it is due once its text has been seen.
  std::size_t next_signal = 0;
  bool signal_pending = false;
  std::chrono::steady_clock::time_point signal_due{};
  const auto send_due_signals = [&] {
    while (next_signal < spec.signals.size()) {
      const ChildSpec::SignalAt& at = spec.signals[next_signal];
      const auto now = std::chrono::steady_clock::now();
      if (!signal_pending) {
        const std::string& seen = at.on_err ? result.err : result.out;
        if (seen.find(at.text) == std::string::npos) return;
        signal_pending = true;
        signal_due = now + at.delay;
      }
      if (now < signal_due) return;
      ::kill(pid, at.signal);
      signal_pending = false;
      ++next_signal;
    }
  };
  while (!fds.empty()) {
    send_due_signals();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (signal_pending) {
      const auto until_signal = std::chrono::duration_cast<std::chrono::milliseconds>(
          signal_due - std::chrono::steady_clock::now());
      left = std::max(std::min(left, until_signal), std::chrono::milliseconds(1));
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    for (std::size_t i = 0; i < fds.size();) {
      if (fds[i].revents == 0) {
        ++i;
        continue;
      }
      const bool is_out = fds[i].fd == out.read;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n < 0 && errno == EINTR) {
        ++i;
        continue;
      }
      if (n > 0) {
        (is_out ? result.out : result.err).append(buf.data(), static_cast<std::size_t>(n));
      }
      const bool reader_leaves = is_out && spec.stop_reading_after &&
                                 result.out.find(*spec.stop_reading_after) != std::string::npos;
      const bool reader_stalls = is_out && n > 0 && spec.stall_reading_after &&
                                 result.out.find(*spec.stall_reading_after) != std::string::npos;
      if (reader_stalls) {
        // Left open and unread until the child has ended.
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (n <= 0 || reader_leaves) {
        close_fd(is_out ? out.read : err.read);
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  close_fd(out.read);
  close_fd(err.read);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ChildResult run_program(const std::string& path, const std::string& name,
                        const std::vector<std::string>& args, const std::vector<std::string>& env,
                        Stream out) {
  ChildSpec spec;
  spec.path = path;
  spec.args.push_back(name);
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = base_environment();
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.out = out;
  return run_child(spec);
}

std::pair<int, std::string> run_tool(const std::string& command, const std::string& path) {
  const std::string line = command + " '" + path + "' 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  return {::pclose(pipe), out};
}

bool have_command(const char* command) {
  return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace testsupport
