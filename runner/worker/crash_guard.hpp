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
#include <string_view>
#include <vector>

#include "runner/check/capture.hpp"
#include "runner/worker/result_channel.hpp"

namespace checkrun {

/// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT for the rest of the process, each only
/// while it still has its default action, and a check's calls of exit and of std::terminate
/// while a run watches, which are held and reported like a crash. Idempotent. Does nothing in
/// sanitizer builds, whose runtime reports these signals itself.
void install_crash_guard();

/// True once install_crash_guard has put handlers in place.
bool crash_guard_installed();

/// Held while a worker runs check `id`, whose printing goes to `buffer` (null without capture):
/// the worker, and every thread created from it meanwhile, belongs to the check. A fatal signal
/// on a thread that belongs to no check, or on the process's main thread, takes its default
/// action.
class CheckCrashScope {
 public:
  CheckCrashScope(std::uint64_t id, CaptureBuffer* buffer, const CheckDescriptor* check = nullptr);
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
  /// The status the check's thread called exit (or _exit, _Exit, quick_exit) with, in place of a
  /// signal; none for an exec.
  std::optional<int> exit_status;
  /// The function the check's thread called in place of a signal ("exit", "execve", ...).
  std::string_view exit_call;
  /// A call of std::terminate (signal SIGABRT): its failure text and the captured bytes are out
  /// already; `message` is its text and `written_output` those bytes, both held by the thread.
  bool terminated = false;
  std::string_view message;
  std::string_view written_output;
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

}  // namespace checkrun

#endif
