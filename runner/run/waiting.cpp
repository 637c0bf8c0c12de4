// The main thread's waiting: the polling budget and the scheduler slice.
#include "runner/run/waiting.hpp"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace checkrun {

namespace {

constexpr std::chrono::microseconds RESULT_POLL{20};

// The shortest slice the kernel grants a thread of the fair policies.
constexpr std::uint64_t SHORT_SLICE_NS = 100'000;

// Scheduling attributes as sched_getattr(2) and sched_setattr(2) take them; the C library of
// this platform declares neither the calls nor the structure.
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};

// Threads started by a thread with this flag get the default slice (and a negative nice value
// reset to 0), instead of inheriting the short one.
constexpr std::uint64_t RESET_ON_FORK = 0x01;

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

void shorten_scheduler_slice() {
#if defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
  SchedAttr attr{};
  if (::syscall(SYS_sched_getattr, 0, &attr, static_cast<unsigned>(sizeof attr), 0U) != 0) return;
  if (attr.sched_policy != SCHED_OTHER && attr.sched_policy != SCHED_BATCH) return;
  // Workers keep the default slice; they would lose a raised priority with it, so a raised
  // priority keeps the default slice here too.
  if (attr.sched_nice < 0) return;
  attr.size = sizeof attr;
  attr.sched_flags = RESET_ON_FORK;
  attr.sched_runtime = SHORT_SLICE_NS;
  (void)::syscall(SYS_sched_setattr, 0, &attr, 0U);
#endif
}

}  // namespace checkrun
