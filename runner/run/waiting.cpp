// How long the main thread polls for a result before it sleeps.
#include "runner/run/waiting.hpp"

#include <sched.h>

namespace checkrun {

namespace {

constexpr std::chrono::microseconds RESULT_POLL{20};

}  // namespace

std::chrono::nanoseconds result_poll_budget() {
  static const std::chrono::nanoseconds budget = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::chrono::nanoseconds{0};
    return CPU_COUNT(&set) > 1 ? std::chrono::nanoseconds(RESULT_POLL)
                               : std::chrono::nanoseconds{0};
  }();
  return budget;
}

}  // namespace checkrun
