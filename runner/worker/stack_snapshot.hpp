// The current stack of another thread of the process, taken while it goes on running: for a
// check that hangs or is interrupted.
#ifndef RUNNER_WORKER_STACK_SNAPSHOT_HPP
#define RUNNER_WORKER_STACK_SNAPSHOT_HPP

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace checkrun {

/// A thread's stack as the snapshot found it: program counters, innermost first, from the
/// snapshot's own handler through the kernel's return path into the thread's code.
struct StackSnapshot {
  std::vector<std::uintptr_t> pcs;
  /// The index in `pcs` of the instruction the thread was stopped at, when the walk found it.
  std::optional<std::size_t> interrupted;
};

/// Takes the current stack of `thread`: a signal of the runner's own (the second real-time
/// signal below the highest, installed on first use unless something else has claimed it) makes
/// the thread walk its own stack. Nothing when the signal is taken by someone else, when the
/// thread does not answer within a second (it blocks signals, or it is stopped inside the
/// unwinder), or in sanitizer builds. After one thread failed to answer, no snapshot is taken any
/// more: its late answer might land in the next one. Main thread only, one at a time.
std::optional<StackSnapshot> snapshot_stack(pthread_t thread);

}  // namespace checkrun

#endif
