// Starting a child process, feeding it its descriptors and collecting its output.
#include "tests/e2e/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace e2e {

namespace {

// The pointers borrow the characters of `texts`, so `texts` must outlive the result and stay
// unmodified. The closing null marks the end of the array, as argv and envp require; an empty list
// yields just that null.
std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// The posix_spawn family returns its error number instead of setting errno, so `rc` itself goes
// into the message.
void check(int rc, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
}

// The length of the match of `pattern` at the start of `text`, or npos. In a pattern "#" stands
// for one decimal digit and "+" for one or more; every other character stands for itself.
std::size_t match_length(std::string_view text, std::string_view pattern) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t t = 0;
  // A "+" takes every digit it can and never gives one back, so a "#" straight after it could not
  // match. Pattern "+.##s" on "12.34s" takes "12", ".", "3", "4", "s" and returns 6.
  for (const char p : pattern) {
    if (p == '#' || p == '+') {
      if (t >= text.size() || !is_digit(text[t])) return std::string_view::npos;
      ++t;
      while (p == '+' && t < text.size() && is_digit(text[t])) ++t;
    } else {
      if (t >= text.size() || text[t] != p) return std::string_view::npos;
      ++t;
    }
  }
  return t;
}

// Scans left to right and does not rescan replaced text. The pattern must not be empty, because a
// match of length 0 would leave `i` where it is.
std::string replace_pattern(std::string_view text, std::string_view pattern,
                            std::string_view with) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = match_length(text.substr(i), pattern);
    if (n == std::string_view::npos) {
      out += text[i++];
    } else {
      out += with;
      i += n;
    }
  }
  return out;
}

}  // namespace

ChildResult run_child(const ChildSpec& spec) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  // Close-on-exec keeps the original pipe descriptors out of the started program; the copies that
  // dup2 makes at 1 and 2 lack the flag and survive.
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (spec.stdout_mode == Stdout::Pipe || spec.stdout_mode == Stdout::BrokenPipe) {
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  if (spec.stdout_mode == Stdout::BrokenPipe) {
    ::close(out_pipe[0]);
    // The -1 keeps this descriptor out of the poll set and out of the later close.
    out_pipe[0] = -1;
  }

  posix_spawn_file_actions_t actions;
  check(::posix_spawn_file_actions_init(&actions), "file actions");
  check(::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0), "stdin");
  switch (spec.stdout_mode) {
    case Stdout::Pipe:
    case Stdout::BrokenPipe:
      check(::posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1), "stdout");
      break;
    case Stdout::Closed:
      check(::posix_spawn_file_actions_addclose(&actions, 1), "stdout");
      break;
    case Stdout::DevFull:
      check(::posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0), "stdout");
      break;
  }
  check(::posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2), "stderr");

  // The child starts with the broken-pipe signal at its default action, so a program that
  // forgot to ignore it would die of it.
  posix_spawnattr_t attr;
  check(::posix_spawnattr_init(&attr), "attr");
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  check(::posix_spawnattr_setsigdefault(&attr, &defaults), "sigdefault");
  // A signal mask is inherited across a spawn; with SIGPIPE blocked, the default action set above
  // would not take effect.
  sigset_t none;
  sigemptyset(&none);
  check(::posix_spawnattr_setsigmask(&attr, &none), "sigmask");
  // Without these flags both signal sets are ignored.
  check(::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK), "flags");

  std::vector<char*> argv = c_strings(spec.args);
  std::vector<char*> envp = c_strings(spec.env);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, spec.path.c_str(), &actions, &attr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  // The parent must drop its write ends, or the reads below would never see end of file.
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0)
    throw std::runtime_error("posix_spawn " + spec.path + ": " + std::to_string(spawned));

  ChildResult result;
  std::vector<pollfd> fds;
  if (out_pipe[0] >= 0) fds.push_back({out_pipe[0], POLLIN, 0});
  fds.push_back({err_pipe[0], POLLIN, 0});
  // One deadline covers the whole collection, so steady output does not extend it.
  const auto give_up = std::chrono::steady_clock::now() + spec.timeout;
  while (!fds.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      // Output read so far is kept, and the killed child is still reaped below.
      break;
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    for (std::size_t i = 0; i < fds.size();) {
      // A hang-up also sets `revents`, so a closed stream is read too and its 0 result removes it.
      if (fds[i].revents == 0) {
        ++i;
        continue;
      }
      char buf[4096];
      // One read per wake-up cannot block; anything beyond 4096 bytes is picked up by the next
      // poll.
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (fds[i].fd == err_pipe[0] ? result.err : result.out)
            .append(buf, static_cast<std::size_t>(n));
        ++i;
      } else if (n < 0 && errno == EINTR) {
        ++i;
      } else {
        // `i` stays put because the next entry moves into this slot.
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  if (out_pipe[0] >= 0) ::close(out_pipe[0]);
  ::close(err_pipe[0]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Whichever of the two does not apply keeps its default, -1 or 0.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string normalise(std::string text) {
  text = replace_pattern(text, "finished in +.##s", "finished in X.XXs");
  text = replace_pattern(text, "<+.###s>", "<X.XXXs>");
  text = replace_pattern(text, "' (+) failed at ", "' (TID) failed at ");
  // In "x.cpp:12:7:" the match starts at the dot and spans 10 characters, leaving the file name
  // intact.
  text = replace_pattern(text, ".cpp:+:+:", ".cpp:L:C:");
  return text;
}

}  // namespace e2e
