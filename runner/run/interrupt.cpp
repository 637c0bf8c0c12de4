// The handler of interrupting signals.
#include "runner/run/interrupt.hpp"

#include <signal.h>
#include <time.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include "runner/base/sanitizers.hpp"
#include "runner/check/process_end.hpp"

namespace checkrun {

namespace {

constexpr std::array<int, 3> INTERRUPTS = {SIGHUP, SIGINT, SIGTERM};

std::atomic<int> received{0};
// When the first interrupt came, in nanoseconds of the monotonic clock.
std::atomic<std::int64_t> received_at{0};
std::atomic<ResultChannel*> alert_target{nullptr};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// A tool that ends a command may send its signal to the command and then to the command's
// process group (coreutils' timeout does): the same signal twice, microseconds apart. Within this
// window a repeat of the first signal is that same interrupt, not a second one.
constexpr std::int64_t SAME_INTERRUPT_NS = 100'000'000;

std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void on_interrupt(int signal) {
  int none = 0;
  if (!received.compare_exchange_strong(none, signal)) {
    if (none == signal && monotonic_ns() - received_at.load() < SAME_INTERRUPT_NS) return;
    // A second interrupt: the user means it.
    raise_with_default_action(signal);
    return;
  }
  received_at.store(monotonic_ns());
  if (ResultChannel* const channel = alert_target.load(std::memory_order_acquire)) channel->alert();
}

}  // namespace

void install_interrupt_handlers() {
  if constexpr (SIGNAL_SANITIZER) return;
  static const bool done = [] {
    for (const int interrupt : INTERRUPTS) {
      struct sigaction previous {};
      if (::sigaction(interrupt, nullptr, &previous) != 0) continue;
      if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = on_interrupt;
      // A check's calls go on as if nothing had happened; the main thread does the rest.
      action.sa_flags = SA_RESTART;
      ::sigfillset(&action.sa_mask);
      (void)::sigaction(interrupt, &action, nullptr);
    }
    return true;
  }();
  (void)done;
}

int interrupt_signal() { return received.load(); }

void alert_on_interrupt(ResultChannelPtr channel) {
  // Kept for the rest of the process: a handler may be about to alert it at any time.
  static ResultChannelPtr kept;
  kept = std::move(channel);
  alert_target.store(kept.get(), std::memory_order_release);
  if (received.load() != 0) kept->alert();
}

}  // namespace checkrun
