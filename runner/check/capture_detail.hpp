// Internals of output capture shared with the failure texts (the lock of direct writes) and with
// the thread-start hook (the calling thread's buffer as a plain pointer).
#ifndef RUNNER_CHECK_CAPTURE_DETAIL_HPP
#define RUNNER_CHECK_CAPTURE_DETAIL_HPP

#include <mutex>

namespace checkrun {

class CaptureBuffer;

namespace detail {

/// The calling thread's capture buffer, or null: the pointer of its capture target, kept by
/// set_capture. Constant-initialised and trivially destroyed, so reading it is one thread-local
/// load, with no initialisation check; the thread-start hook reads it on every thread creation.
extern constinit thread_local CaptureBuffer* current_buffer;

/// The lock held around direct (uncaptured) writes to standard output and standard error by
/// print, eprint and the standard streams. A process-ending failure takes it and never gives
/// it back, so no other thread's output lands after its report.
std::mutex& direct_output_lock();

/// From now on the calling thread's own direct writes go out without the lock: it holds the lock
/// for good, or gave up waiting for a thread that stopped while holding it. Either way it must not
/// wait for the lock again (the C streams it flushes as the process ends write through here).
void bypass_direct_output_lock();

}  // namespace detail

}  // namespace checkrun

#endif
