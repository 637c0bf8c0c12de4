// Snapshots of a running thread's stack. The requesting thread publishes a request, signals the
// thread, and waits a while; the thread's handler claims the request, walks its own stack into
// the one shared buffer and marks it done. A request is abandoned by the requester with the same
// claim, so the buffer is written by at most one walk and read only after it has finished.
#include "runner/worker/stack_snapshot.hpp"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "runner/base/sanitizers.hpp"
#include "runner/worker/stack_walk.hpp"

namespace checkrun {

namespace {

enum State : int { IDLE, REQUESTED, WALKING, DONE, ABANDONED };

std::atomic<int> state{IDLE};
std::array<std::uintptr_t, MAX_WALKED_FRAMES> walked{};
std::size_t walked_count = 0;
std::optional<std::size_t> walked_interrupted;

constexpr int ANSWER_ATTEMPTS = 500;
constexpr std::chrono::milliseconds ANSWER_PAUSE{2};

int snapshot_signal() { return SIGRTMAX - 2; }

void on_snapshot_signal(int /*signal*/, siginfo_t* /*info*/, void* /*context*/) {
  const int saved_errno = errno;
  int expected = REQUESTED;
  if (state.compare_exchange_strong(expected, WALKING)) {
    const StackWalk walk = walk_stack(walked);
    walked_count = walk.count;
    walked_interrupted = walk.interrupted;
    state.store(DONE, std::memory_order_release);
  }
  errno = saved_errno;
}

// Installs the handler once; false when the signal belongs to someone else.
bool handler_ready() {
  static const bool ready = [] {
    struct sigaction previous {};
    const int signal = snapshot_signal();
    if (::sigaction(signal, nullptr, &previous) != 0) return false;
    if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) return false;
    warm_up_stack_walk();
    struct sigaction action {};
    action.sa_sigaction = on_snapshot_signal;
    // Interrupted calls of the thread go on as if nothing had happened.
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    ::sigfillset(&action.sa_mask);
    return ::sigaction(signal, &action, nullptr) == 0;
  }();
  return ready;
}

}  // namespace

std::optional<StackSnapshot> snapshot_stack(pthread_t thread) {
  if constexpr (SIGNAL_SANITIZER) return std::nullopt;
  if (!handler_ready() || state.load() != IDLE) return std::nullopt;
  state.store(REQUESTED);
  if (::pthread_kill(thread, snapshot_signal()) != 0) {
    state.store(IDLE);
    return std::nullopt;
  }
  const auto take = [] {
    StackSnapshot snapshot{
        std::vector<std::uintptr_t>(walked.begin(),
                                    walked.begin() + static_cast<std::ptrdiff_t>(walked_count)),
        walked_interrupted};
    state.store(IDLE);
    return snapshot;
  };
  for (int attempt = 0; attempt < ANSWER_ATTEMPTS; ++attempt) {
    if (state.load(std::memory_order_acquire) == DONE) return take();
    std::this_thread::sleep_for(ANSWER_PAUSE);
  }
  // A walk not yet begun never begins once abandoned. One that has begun may never finish: the
  // state then stays away from IDLE for good, and no snapshot is taken any more.
  int expected = REQUESTED;
  if (state.compare_exchange_strong(expected, ABANDONED)) return std::nullopt;
  if (expected == DONE) return take();
  return std::nullopt;
}

}  // namespace checkrun
