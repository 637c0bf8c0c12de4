// The ends of the process, each in a child: its status or signal, and whether what sat in a C
// stream's buffer went out first.
#include "runner/check/process_end.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

namespace checkrun {
namespace {

struct Ended {
  std::string out;  // what reached standard output
  int status = -1;  // the exit status, or -1 after a signal
  int signal = 0;   // the signal that ended the child, or 0
};

// Runs `end` in a child whose standard output is a pipe, after "buffered" has been written to
// the (fully buffered) C stream and "direct" straight to the descriptor.
template <class End>
Ended end_child(End end) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    static char buffer[256];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::fputs("buffered ", stdout);
    (void)::write(STDOUT_FILENO, "direct ", 7);
    end();
    std::_Exit(99);  // an end that returned
  }
  ::close(fds[1]);
  Ended ended;
  char chunk[256];
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
    ended.out.append(chunk, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

// A signal that the process ignores and blocks: raise_with_default_action must undo both.
void ignore_and_block(int signal) {
  std::signal(signal, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

TEST(ProcessEnd, StatusSignalAndFlushOfEachEnd) {
  const struct {
    const char* end;
    Ended ended;
    std::optional<std::string> out;  // none: not the runner's to say
    int status;
    int signal;
  } cases[] = {
      {"end_now", end_child([] { end_now(7); }), "direct ", 7, 0},
      {"end_now failure", end_child([] { end_now(FAILURE_STATUS); }), "direct ", 101, 0},
      {"end_process", end_child([] { end_process(3); }), "direct buffered ", 3, 0},
      {"end_by_signal", end_child([] { end_by_signal(SIGTERM); }), "direct buffered ", -1, SIGTERM},
      {"end_by_signal ignored", end_child([] {
         ignore_and_block(SIGUSR1);
         end_by_signal(SIGUSR1);
       }),
       "direct buffered ", -1, SIGUSR1},
      // Whether abort hands on a C stream's buffer is the C library's affair (or a sanitizer's).
      {"end_by_abort", end_child([] { end_by_abort(); }), std::nullopt, -1, SIGABRT},
      {"raise_with_default_action", end_child([] {
         ignore_and_block(SIGHUP);
         raise_with_default_action(SIGHUP);
       }),
       "direct ", -1, SIGHUP},
      // A signal whose default action is to do nothing comes back.
      {"raise_with_default_action returns", end_child([] { raise_with_default_action(SIGCHLD); }),
       "direct ", 99, 0},
  };
  for (const auto& c : cases) {
    if (c.out) {
      EXPECT_EQ(c.ended.out, *c.out) << c.end;
    }
    EXPECT_EQ(c.ended.status, c.status) << c.end;
    EXPECT_EQ(c.ended.signal, c.signal) << c.end;
  }
}

}  // namespace
}  // namespace checkrun
