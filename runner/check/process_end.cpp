// The ends of the process.
#include "runner/check/process_end.hpp"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "runner/check/capture.hpp"
#include "runner/check/exit_hook.hpp"

namespace checkrun {

// Past the exit hook, which watches only the program's own calls.
void end_now(int status) noexcept { detail::real_exit_now(status); }

void end_process(int status) {
  flush_standard_streams();
  std::fflush(nullptr);
  end_now(status);
}

void end_by_abort() noexcept { std::abort(); }

void raise_with_default_action(int signal) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

void end_by_signal(int signal) {
  // The runner's own output is written unbuffered; what a check left in a C stream goes out,
  // unless the crashed thread stopped while it held that stream's lock.
  for (FILE* stream : {stdout, stderr}) {
    if (::ftrylockfile(stream) == 0) {
      ::fflush_unlocked(stream);
      ::funlockfile(stream);
    }
  }
  raise_with_default_action(signal);
  end_now(128 + signal);
}

}  // namespace checkrun
