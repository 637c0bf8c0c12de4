// The ends of the process.
#include "runner/check/process_end.hpp"

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "runner/check/capture.hpp"
#include "runner/check/exit_hook.hpp"

namespace checkrun {

// Past the exit hook, which watches only the program's own calls.
void end_now(int status) noexcept { detail::real_exit_now(status); }

namespace {

// How long the end of the process waits for the streams to be flushed.
constexpr std::chrono::seconds FLUSH_PATIENCE{1};

// Hands on what sits in the C++ standard streams and every C stream, waiting at most
// FLUSH_PATIENCE: a check may have left a stream's lock held for good (flockfile without
// funlockfile, a thread stopped while it wrote), or standard output may lead to a reader that
// stopped reading, and then a flush never returns. It runs on a thread of its own, which the end
// of the process leaves where it is.
void flush_streams_for_a_while() {
  struct Flush {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  const auto flush = std::make_shared<Flush>();
  try {
    std::thread([flush] {
      flush_standard_streams();
      std::fflush(nullptr);
      const std::lock_guard<std::mutex> lock(flush->mutex);
      flush->done = true;
      flush->ended.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: what can be flushed without waiting is.
    for (FILE* stream : {stdout, stderr}) {
      if (::ftrylockfile(stream) == 0) {
        ::fflush_unlocked(stream);
        ::funlockfile(stream);
      }
    }
    return;
  }
  std::unique_lock<std::mutex> lock(flush->mutex);
  flush->ended.wait_for(lock, FLUSH_PATIENCE, [&flush] { return flush->done; });
}

}  // namespace

bool standard_streams_free() noexcept {
  for (FILE* stream : {stdout, stderr}) {
    if (::ftrylockfile(stream) != 0) return false;
    ::funlockfile(stream);
  }
  return true;
}

void end_process(int status) {
  flush_streams_for_a_while();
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
