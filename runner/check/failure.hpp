// Failure texts: what a failing check step or a failing runner writes, and how it stops.
#ifndef RUNNER_CHECK_FAILURE_HPP
#define RUNNER_CHECK_FAILURE_HPP

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <checkrun/checkrun.hpp>

namespace checkrun {

/// The fixed sentence of a failed result extraction; the message adds ": " and the error.
inline constexpr std::string_view RESULT_EXTRACTION_TEXT =
    "took the value of a result that holds an error";
/// The one-time note of a failure text written while backtraces are off, naming the backtrace
/// setting's variable: "note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a
/// backtrace".
std::string backtrace_note_line();

/// Names the calling thread for failure headers (any length; the kernel name is shortened). The
/// text is not copied: it must stay as it is for as long as the thread may write a failure text.
void set_current_thread_name(std::string_view name);
/// The name failure headers show: the set name, else "main" on the main thread, else "<unnamed>".
std::string current_thread_name();

/// Writes the failure text of `message` at `pos` into the thread's capture target, or to
/// standard error when there is none: header, message, then a backtrace or the one-time note.
void write_failure_text(const SourcePos& pos, std::string_view message);
/// The same, the header naming the thread `name`, and with `of_check` not empty naming the check
/// too: "thread '<unnamed>' of check NAME (TID) failed at ...".
void write_failure_text_as(const SourcePos& pos, std::string_view message, std::string_view name,
                           std::string_view of_check);

/// Writes to standard error the failure text of another thread, one that cannot write its own:
/// the header names `thread` and `thread_id`, then the message, then the one-time note while
/// backtraces are off, or while they are on the backtrace of that thread's `stack`, program
/// counters recorded on it (see frames_of for `interrupted`).
void write_failure_text_of(std::string_view thread, pid_t thread_id, const SourcePos& pos,
                           std::string_view message, std::span<const std::uintptr_t> stack,
                           std::optional<std::size_t> interrupted);

/// The exception being handled, for failure messages: its type between back-ticks, then ": " and
/// its what() text when it derives from std::exception ("`std::out_of_range`: bad index") and
/// that text is not the type's name again ("`std::bad_alloc`").
/// Call only inside a catch block.
std::string current_exception_text();

/// A failure of the runner itself on the main thread: failure text to standard error, exit 101.
[[noreturn]] void fail_main(const SourcePos& pos, std::string_view message);

/// A failure of the runner itself found during a run, handed up to the main routine, which ends
/// the process with it (fail_main) at the position where it was found.
struct RunnerFailure {
  SourcePos pos;
  std::string message;
};

/// Installs the std::terminate handler: with a capture target, its bytes go to standard output
/// first, then the failure text to standard error, then the process aborts. Sets aside the
/// memory reserve too (memory_reserve.hpp), from which such texts are written when a check has
/// taken all the memory there is.
void install_terminate_handler();

namespace detail {
/// True once any thread has entered the terminate handler; safe to call in a signal handler.
bool process_terminating() noexcept;

/// Called by the terminate handler once it has written the captured bytes (`captured`, now on
/// standard output) and the failure text of `message`, just before it aborts: it may hold the
/// thread while the main thread finishes the run's files, and returns when the process is to
/// abort. Both texts stay valid for as long as the thread is held.
using TerminateHook = void (*)(std::string_view message, std::string_view captured) noexcept;

/// Sets the hook (null: none, the handler aborts at once).
void set_terminate_hook(TerminateHook hook) noexcept;
}  // namespace detail

}  // namespace checkrun

#endif
