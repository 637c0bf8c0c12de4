// How the main thread waits for workers: a short turn of polling before it sleeps.
#ifndef RUNNER_RUN_WAITING_HPP
#define RUNNER_RUN_WAITING_HPP

#include <chrono>

namespace checkrun {

/// How long the main thread polls for a result before it sleeps: 20 microseconds when the
/// process may run on more than one processor, so that a result that is about to arrive spares
/// it a sleep and a wake-up; zero on one processor, where polling would only hold up the worker.
std::chrono::nanoseconds result_poll_budget();

/// Polls `ready` until it holds or `budget` has passed; true when it held. The processor is kept
/// between polls: handing it to another process would cost a whole scheduler slice when the
/// machine is busy.
template <class Ready>
bool poll_until(Ready ready, std::chrono::nanoseconds budget) {
  if (ready()) return true;
  if (budget.count() <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + budget;
  for (;;) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

}  // namespace checkrun

#endif
