// Internals of output capture shared with the failure texts: direct descriptor writes.
#ifndef RUNNER_CHECK_CAPTURE_DETAIL_HPP
#define RUNNER_CHECK_CAPTURE_DETAIL_HPP

#include <mutex>
#include <string_view>

namespace checkrun::detail {

/// Writes all bytes to the descriptor, retrying interrupted and short writes; errors end the
/// write silently.
void write_all(int fd, std::string_view bytes);

/// The lock held around direct (uncaptured) writes to standard output and standard error by
/// print, eprint and the standard streams. A process-ending failure takes it and never gives
/// it back, so no other thread's output lands after its report.
std::mutex& direct_output_lock();

}  // namespace checkrun::detail

#endif
