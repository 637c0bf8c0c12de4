// The handler of interrupting signals.
#include "runner/run/interrupt.hpp"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include "runner/base/report_deadline.hpp"
#include "runner/base/sanitizers.hpp"
#include "runner/check/process_end.hpp"

namespace checkrun {

namespace {

constexpr std::array<int, 3> INTERRUPTS = {SIGHUP, SIGINT, SIGTERM};

std::atomic<int> received{0};
// When the first interrupt came, in nanoseconds of the monotonic clock.
std::atomic<std::int64_t> received_at{0};
std::atomic<ResultChannel*> alert_target{nullptr};
// Interrupts after the first, not counting repeats of it.
std::atomic<int> further{0};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// A tool that ends a command may send its signal to the command and then to the command's
// process group (coreutils' timeout does): the same signal twice, microseconds apart. Within this
// window a repeat of the first signal is that same interrupt, not a second one.
constexpr std::int64_t SAME_INTERRUPT_NS = 100'000'000;

// How long after the first interrupt the report on standard output may still take: a reader
// that stopped reading must not keep the run from its end.
constexpr std::int64_t REPORT_PATIENCE_NS = 2'000'000'000;

void on_interrupt(int signal) {
  int none = 0;
  const std::int64_t now = monotonic_now_ns();
  if (!received.compare_exchange_strong(none, signal)) {
    if (none == signal && now - received_at.load() < SAME_INTERRUPT_NS) return;
    // A second interrupt: the user means it. The report on standard output is given up at once,
    // so that what is left (the log, the JUnit file) is finished without waiting for it; a third
    // ends the process at once.
    if (further.fetch_add(1) != 0) {
      raise_with_default_action(signal);
      return;
    }
    give_up_report_output();
    return;
  }
  received_at.store(now);
  give_up_report_output_at(now + REPORT_PATIENCE_NS);
  if (ResultChannel* const channel = alert_target.load(std::memory_order_acquire)) channel->alert();
}

}  // namespace

void install_interrupt_handlers() {
  if constexpr (SIGNAL_SANITIZER) return;
  static const bool done = [] {
    // The deadline breaks the writes of this thread, the one that writes the report.
    (void)prepare_report_deadline();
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

void end_interrupt_handling() {
  for (const int interrupt : INTERRUPTS) {
    struct sigaction current {};
    if (::sigaction(interrupt, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != on_interrupt) continue;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    (void)::sigaction(interrupt, &action, nullptr);
  }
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
