// The check a thread belongs to: a worker while it runs a check, and every thread that check
// starts, at any depth, for as long as that thread lives.
#ifndef RUNNER_CHECK_CHECK_THREAD_HPP
#define RUNNER_CHECK_CHECK_THREAD_HPP

#include <cstdint>

namespace checkrun {

class CaptureBuffer;
struct CheckDescriptor;

namespace detail {

/// What a thread knows of the check it belongs to. Plain data, so that a signal handler may read
/// it: a crash on the thread is that check's.
struct CheckMembership {
  bool member = false;              ///< the thread belongs to a check
  std::uint64_t id = 0;             ///< the check's id in its run
  CaptureBuffer* buffer = nullptr;  ///< the check's capture buffer (null without capture)
  bool started = false;             ///< a thread the check started, not its worker
  /// The check itself, kept by the run's list of checks for as long as the run's threads live.
  const CheckDescriptor* check = nullptr;
};

/// The calling thread's membership. Constant-initialised and trivially destroyed: reading it is
/// one thread-local load. The thread-start hook hands it to every thread created while it is set.
extern constinit thread_local CheckMembership current_check;

/// Notes that check `id` failed a step that lets it go on; any thread may call it.
void note_check_failed(std::uint64_t id);

/// Whether a failure was noted against check `id` (and forgets it).
bool take_noted_failure(std::uint64_t id);

}  // namespace detail

}  // namespace checkrun

#endif
