// The moment the report on standard output is given up: after an interrupt the run must end
// even when standard output does not drain (a reader that stopped reading, a full pipe), and the
// files of the run (the log, the JUnit file) are finished all the same.
#ifndef RUNNER_BASE_REPORT_DEADLINE_HPP
#define RUNNER_BASE_REPORT_DEADLINE_HPP

#include <cstdint>
#include <string_view>

#include "runner/base/io_error.hpp"

namespace checkrun {

/// Makes the calling thread (the runner's main thread, which writes the report) the one whose
/// blocked writes the deadline breaks: from the deadline on, a signal of the runner's own
/// interrupts that thread's calls every few milliseconds, so that a write blocked on standard
/// output returns. Once; false when the platform has no timer or signal for it.
bool prepare_report_deadline();

/// From the monotonic time `at` (nanoseconds) on, the report's writes to standard output fail
/// with EAGAIN, and a write already blocked there fails within a few milliseconds. An earlier
/// deadline than one already set wins. Safe in a signal handler.
void give_up_report_output_at(std::int64_t at) noexcept;

/// The same, at once.
void give_up_report_output() noexcept;

/// True once the deadline has passed.
bool report_output_given_up() noexcept;

/// The monotonic clock in nanoseconds. Safe in a signal handler.
std::int64_t monotonic_now_ns() noexcept;

/// Writes all bytes of the report to `fd` (standard output), as write_all_fd does, unless the
/// deadline has passed or passes while the write waits: then it fails with EAGAIN; bytes already
/// accepted stay written.
IoResult write_report_fd(int fd, std::string_view bytes);

}  // namespace checkrun

#endif
