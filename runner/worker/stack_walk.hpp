// Walking the calling thread's stack as bare program counters, safe enough for a signal handler.
#ifndef RUNNER_WORKER_STACK_WALK_HPP
#define RUNNER_WORKER_STACK_WALK_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace checkrun {

/// The most frames of a stack that a walk from a signal handler records.
inline constexpr std::size_t MAX_WALKED_FRAMES = 64;

/// One walk over a stack: the frames recorded (innermost first) and the one a signal stopped.
struct StackWalk {
  std::span<std::uintptr_t> pcs;
  std::size_t count = 0;
  /// The index in `pcs` of the instruction that a signal stopped, when the walk found it.
  std::optional<std::size_t> interrupted;
};

/// Walks the calling thread's stack into `pcs`. From a signal handler the walk passes the
/// kernel's signal frame, whose return path carries the unwinding tables for it, on into the
/// interrupted code. Once a first walk has been made it allocates nothing, but it takes locks:
/// the loader's over the list of loaded objects, and in a static program the unwinder's own.
StackWalk walk_stack(std::span<std::uintptr_t> pcs);

/// Makes a first walk, which may load the unwinder and set up its tables (and so allocate), so
/// that later walks from signal handlers do not.
void warm_up_stack_walk();

}  // namespace checkrun

#endif
