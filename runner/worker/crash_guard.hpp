// Checks that crash: fatal signals on a thread that belongs to a check (its worker, or a thread
// the check started) are caught, the thread is held still and the main thread is woken to report
// every crash before the process ends by the first one's signal.
#ifndef RUNNER_WORKER_CRASH_GUARD_HPP
#define RUNNER_WORKER_CRASH_GUARD_HPP

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/check/capture.hpp"
#include "runner/worker/result_channel.hpp"

namespace checkrun {

/// The message of a check ended by `signal`: "received signal SIGSEGV (11, Segmentation fault)".
std::string signal_message(int signal);

/// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT for the rest of the process, each only
/// while it still has its default action, and a check's calls of exit while a run watches, which
/// are held and reported like a crash. Idempotent. Does nothing in sanitizer builds, whose
/// runtime reports these signals itself.
void install_crash_guard();

/// True once install_crash_guard has put handlers in place.
bool crash_guard_installed();

/// The size of a worker's alternate signal stack, in whole pages.
std::size_t worker_signal_stack_size();

/// Held by a worker thread for its whole life: marks it as a worker and gives it an alternate
/// signal stack of its own (unless it already has one), so that a check that overflows its
/// stack can still be caught. The stack is `provided` (`provided_size` bytes, kept by the
/// caller until the thread has ended, and set until then) or, without one, mapped here and
/// unmapped at the end. Nothing happens while the guard is not installed, except in sanitizer
/// builds, where the stack lets the sanitizer report a stack overflow.
class WorkerSignalStack {
 public:
  /// `stack` and `stack_size` name the thread's own stack when the runner mapped it (with a
  /// guard page below `stack`), so that a crash can tell an overflow of it.
  explicit WorkerSignalStack(void* provided = nullptr, std::size_t provided_size = 0,
                             void* stack = nullptr, std::size_t stack_size = 0);
  ~WorkerSignalStack();
  WorkerSignalStack(const WorkerSignalStack&) = delete;
  WorkerSignalStack& operator=(const WorkerSignalStack&) = delete;

 private:
  void* stack_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

/// Held while a worker runs check `id`, whose printing goes to `buffer` (null without capture):
/// the worker, and every thread created from it meanwhile, belongs to the check. A fatal signal
/// on a thread that belongs to no check, or on the process's main thread, takes its default
/// action.
class CheckCrashScope {
 public:
  CheckCrashScope(std::uint64_t id, CaptureBuffer* buffer);
  ~CheckCrashScope();
  CheckCrashScope(const CheckCrashScope&) = delete;
  CheckCrashScope& operator=(const CheckCrashScope&) = delete;
};

/// One crash of a check: its signal, the thread it hit, the check and its capture buffer, and,
/// while backtraces are on, the crashed thread's stack as the handler found it. The crashed
/// thread never resumes; the buffer's lock may be held for good. The buffer is alive while the
/// check is (a thread the check started may crash after the check has ended).
struct CrashRecord {
  int signal = 0;  ///< 0 for a call of exit
  /// The status the check's thread called exit with, in place of a signal.
  std::optional<int> exit_status;
  /// The size of the worker's stack when the crash was an overflow of it.
  std::optional<std::size_t> overflowed_stack;
  pid_t thread_id = 0;
  std::uint64_t id = 0;
  CaptureBuffer* buffer = nullptr;
  /// Program counters, innermost first: the handler's own frame, the return path into the
  /// kernel, then the crashed code. Empty while backtraces are off.
  std::span<const std::uintptr_t> stack;
  /// The index in `stack` of the instruction that the signal stopped, when the walk found it.
  std::optional<std::size_t> interrupted;
};

/// What a crash's check failed with: the signal's message, or "check called exit(N)"; for an
/// overflow of a worker's stack, the signal's message and ": stack overflow (the check's stack is
/// 2 MiB; CHECKRUN_CHECK_MIN_STACK sets it)", with the stack's size and the variable's name.
std::string crash_message(const CrashRecord& crash);

/// A size as "2 MiB", "640 KiB" or "1000 bytes": the largest unit that divides it.
std::string size_text(std::size_t bytes);

/// The crash that stopped the run (the first recorded), once one has happened; while backtraces
/// are on, it waits a while for the crashed thread to record its stack, and goes without it after
/// that.
std::optional<CrashRecord> crash_record();

/// The crashes recorded from the `first`-th on, in the order they were recorded, each as
/// crash_record() gives it. At most MAX_RECORDED_CRASHES are ever recorded; the threads of later
/// crashes are held still like the others, unreported.
std::vector<CrashRecord> crash_records(std::size_t first);

/// How many crashes are recorded at most.
inline constexpr std::size_t MAX_RECORDED_CRASHES = 16;

/// Watches for crashes while a run goes on: the first crash of a check raises the alert of
/// `channel` (ResultChannel::alert), which wakes the main thread; crash_records() then tells what
/// happened. Once a crash has been recorded, every later crash on a check's thread is recorded
/// too (or held still beyond the limit) until the process ends, also after the watch. Without the
/// guard installed it does nothing, and a crash takes the default action.
class CrashWatch {
 public:
  explicit CrashWatch(ResultChannel& channel);
  ~CrashWatch();
  CrashWatch(const CrashWatch&) = delete;
  CrashWatch& operator=(const CrashWatch&) = delete;

 private:
  bool watching_ = false;
};

/// The bytes the crashed check captured, or nothing when its buffer stays locked (the crashed
/// thread stopped while it held the lock). The lock is kept afterwards, so that nothing else
/// lands in the buffer.
std::string take_crashed_output(CaptureBuffer* buffer);

/// Shuts every other thread out of direct writes to standard output and standard error for the
/// rest of the process, unless the lock of those writes stays held (by the crashed thread).
/// The calling thread's own direct writes go on without the lock either way. Main thread only;
/// later calls do nothing once the lock is held.
void hold_direct_output();

/// Puts `signal` back to its default action, unblocks it and raises it on the calling thread.
/// Safe in a signal handler. For a signal whose default action ends the process, it ends here
/// (unless the signal is blocked on every other path, which raise() rules out).
void raise_with_default_action(int signal) noexcept;

/// Ends the process by `signal` with its default action; streams are flushed first.
[[noreturn]] void end_by_signal(int signal);

}  // namespace checkrun

#endif
