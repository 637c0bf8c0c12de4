// Internals of output capture shared with the failure texts: the lock of direct writes.
#ifndef RUNNER_CHECK_CAPTURE_DETAIL_HPP
#define RUNNER_CHECK_CAPTURE_DETAIL_HPP

#include <mutex>

namespace checkrun::detail {

/// The lock held around direct (uncaptured) writes to standard output and standard error by
/// print, eprint and the standard streams. A process-ending failure takes it and never gives
/// it back, so no other thread's output lands after its report.
std::mutex& direct_output_lock();

}  // namespace checkrun::detail

#endif
