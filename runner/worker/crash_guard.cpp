// Catching fatal signals of checks: the handler, the slots it records crashes in and the alert
// that wakes the main thread.
//
// The handler runs on the crashed thread and does only what is safe in a signal handler: it
// claims the next crash slot with an atomic increment, records the signal, the thread and the
// check there, raises the alert of the run's result channel (which wakes the main thread),
// records the thread's stack as bare program counters while backtraces are on (the main thread
// names them) and then waits, so that the thread's stack and everything it holds stay as they
// were; after a minute it ends the process by the signal itself. The main thread, which is
// healthy, does the reporting. A fault on a thread that belongs to no check, on the main thread,
// or one while no run watches and no crash has been recorded, takes the signal's default action
// at once.
#include "runner/worker/crash_guard.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>

#include "runner/base/report_deadline.hpp"
#include "runner/base/sanitizers.hpp"
#include "runner/check/backtrace.hpp"
#include "runner/check/check_thread.hpp"
#include "runner/check/exit_hook.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_end.hpp"
#include "runner/check/process_start.hpp"
#include "runner/worker/signal_stack.hpp"
#include "runner/worker/stack_walk.hpp"

namespace checkrun {

namespace {

// Sanitizer runtimes install handlers of their own for these signals and print their report
// from them; ours would hide that report, so sanitizer builds go without them.
constexpr bool GUARD_AVAILABLE = !SIGNAL_SANITIZER;

constexpr std::array<int, 5> GUARDED_SIGNALS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// How long the main thread waits for a crashed thread to fill its slot and record its stack.
constexpr int STACK_ATTEMPTS = 500;
constexpr std::chrono::milliseconds STACK_PAUSE{2};

// How long a crashed thread waits for the main thread to finish the report and end the process.
constexpr timespec REPORT_PATIENCE{60, 0};
// How long a thread in std::terminate waits for the main thread to finish the run's files.
constexpr timespec TERMINATE_PATIENCE{10, 0};

std::atomic<bool> installed{false};
// True while a run watches for crashes: from the start of its schedule to the end.
std::atomic<bool> armed{false};

// One recorded crash. The handler fills it and then publishes it with `filled`; the stack
// follows, published by `stack_recorded`.
struct CrashSlot {
  int signal = 0;
  bool exited = false;
  int exit_status = 0;
  const char* exit_call = nullptr;   // the function a check called in place of a signal
  std::size_t overflowed_stack = 0;  // the worker's stack size after an overflow of it, else 0
  pid_t thread_id = 0;
  std::uint64_t id = 0;
  CaptureBuffer* buffer = nullptr;
  // A std::terminate: its failure text and the bytes it wrote out, held by the thread.
  bool terminated = false;
  std::string_view message;
  std::string_view written_output;
  std::array<std::uintptr_t, MAX_WALKED_FRAMES> stack{};
  std::size_t stack_size = 0;
  std::optional<std::size_t> interrupted;
  std::atomic<bool> filled{false};
  std::atomic<bool> stack_recorded{false};
};
std::array<CrashSlot, MAX_RECORDED_CRASHES> slots;
// Crashes claimed so far, recorded or beyond the limit.
std::atomic<std::size_t> crashes{0};
// The channel whose alert wakes the main thread while a run watches.
std::atomic<ResultChannel*> alert_target{nullptr};
// Set at installation: whether the handler records the crashed thread's stack.
bool record_stacks = false;

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// Claims the next crash slot for the calling thread of check `own`, ended by `signal` or by a
// call of `exit_call` (with `exit_status` when it ends the process), and raises the alert. Safe
// in a signal handler.
void record_crash(int signal, std::optional<int> exit_status, const detail::CheckMembership& own,
                  pid_t thread_id, std::size_t overflowed_stack = 0,
                  const char* exit_call = nullptr,
                  std::optional<std::pair<std::string_view, std::string_view>> terminate =
                      std::nullopt) noexcept {
  const std::size_t index = crashes.fetch_add(1);
  // Standard output is the terminate's from now on. Given up only once the crash is counted, so
  // that a report write which fails for it is known to come from a crash.
  if (terminate) give_up_report_output();
  if (index >= slots.size()) return;
  CrashSlot& slot = slots[index];
  slot.signal = signal;
  if (terminate) {
    slot.terminated = true;
    slot.message = terminate->first;
    slot.written_output = terminate->second;
  }
  slot.overflowed_stack = overflowed_stack;
  slot.exited = exit_status.has_value();
  slot.exit_status = exit_status.value_or(0);
  slot.exit_call = exit_call;
  slot.thread_id = thread_id;
  slot.id = own.id;
  slot.buffer = own.buffer;
  slot.filled.store(true, std::memory_order_release);
  if (ResultChannel* const channel = alert_target.load(std::memory_order_acquire)) channel->alert();
  // The stack is walked once the main thread is on its way, which waits only a while for it: a
  // walk that cannot finish (the thread stopped inside the unwinder, holding its lock) holds up
  // nothing.
  if (record_stacks) {
    const StackWalk walk = walk_stack(slot.stack);
    slot.stack_size = walk.count;
    slot.interrupted = walk.interrupted;
    slot.stack_recorded.store(true, std::memory_order_release);
  }
}

// A check's thread calling exit, _exit, _Exit, quick_exit or an exec function while a run watches:
// the check fails like one that crashed, and the process ends with the failure status once the
// report is finished (the program is never replaced). In a process that a check forked, an end
// from any thread ends that child at once with its status, and an exec goes ahead. Any other
// call goes ahead.
void on_exit_call(const detail::ExitCall& call) {
  const detail::CheckMembership own = detail::current_check;
  if (!own.member) return;
  if (in_forked_child()) {
    if (call.replaces) return;
    // What the child left in its C streams is its own; the runner's state in a child, copied
    // mid-run, is not torn down.
    if (std::string_view(call.name) == "exit") std::fflush(nullptr);
    detail::real_exit_now(call.status);
  }
  const auto thread_id = static_cast<pid_t>(::syscall(SYS_gettid));
  const bool watched = armed.load() || crashes.load() != 0;
  if (thread_id == ::getpid() || !watched) return;
  record_crash(0, call.replaces ? std::nullopt : std::optional<int>(call.status), own, thread_id, 0,
               call.name);
  timespec left = REPORT_PATIENCE;
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  // The process whose check called exit ends with the run's failure status.
  end_now(FAILURE_STATUS);
}

// A check's thread calling std::terminate while a run watches, once the terminate handler has
// written what it writes: the check fails like one that crashed, with the terminate's text as
// its message, and the thread is held while the main thread finishes the log and the report
// files; standard output stays the terminate's. Then the handler aborts the process, as it would
// at once in every other case.
void on_terminate(std::string_view message, std::string_view captured) noexcept {
  const detail::CheckMembership own = detail::current_check;
  if (!own.member || in_forked_child()) return;
  const auto thread_id = static_cast<pid_t>(::syscall(SYS_gettid));
  const bool watched = armed.load() || crashes.load() != 0;
  if (thread_id == ::getpid() || !watched) return;
  record_crash(SIGABRT, std::nullopt, own, thread_id, 0, nullptr,
               std::pair<std::string_view, std::string_view>(message, captured));
  timespec left = TERMINATE_PATIENCE;
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void on_fatal_signal(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const detail::CheckMembership own = detail::current_check;
  // The terminate handler has written its own report and ends the process by abort().
  const bool terminating = signal == SIGABRT && detail::process_terminating();
  const auto thread_id = static_cast<pid_t>(::syscall(SYS_gettid));
  // Once a crash has been recorded, later ones are held too: the report of the first is under
  // way, and the process ends by its signal.
  const bool watched = armed.load() || crashes.load() != 0;
  // A crash in a process that a check forked is that child's own.
  if (!own.member || terminating || thread_id == ::getpid() || in_forked_child() || !watched) {
    raise_with_default_action(signal);
    // A fault that the kernel raised comes back when the instruction is retried, and then meets
    // the default action.
    errno = saved_errno;
    return;
  }
  record_crash(signal, std::nullopt, own, thread_id,
               overflowed_worker_stack(signal, info, context));
  // Held here while the main thread reports, with every signal blocked. Should the report get
  // stuck (on a lock that this thread holds, say one of the allocator's), the process still
  // ends by the signal once the patience runs out.
  timespec left = REPORT_PATIENCE;
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  raise_with_default_action(signal);
  sigset_t all;
  ::sigfillset(&all);
  for (;;) ::sigsuspend(&all);
}

// The record of the slot at `index`, once it has been filled; its stack when it comes in time.
std::optional<CrashRecord> record_of(std::size_t index) {
  CrashSlot& slot = slots[index];
  int attempt = 0;
  for (; !slot.filled.load(std::memory_order_acquire); ++attempt) {
    if (attempt == STACK_ATTEMPTS) return std::nullopt;
    std::this_thread::sleep_for(STACK_PAUSE);
  }
  CrashRecord record;
  record.signal = slot.signal;
  if (slot.exited) record.exit_status = slot.exit_status;
  if (slot.exit_call != nullptr) record.exit_call = slot.exit_call;
  if (slot.overflowed_stack != 0) record.overflowed_stack = slot.overflowed_stack;
  record.terminated = slot.terminated;
  record.message = slot.message;
  record.written_output = slot.written_output;
  record.thread_id = slot.thread_id;
  record.id = slot.id;
  record.buffer = slot.buffer;
  for (; record_stacks && attempt < STACK_ATTEMPTS; ++attempt) {
    if (slot.stack_recorded.load(std::memory_order_acquire)) {
      record.stack = std::span<const std::uintptr_t>(slot.stack.data(), slot.stack_size);
      record.interrupted = slot.interrupted;
      break;
    }
    std::this_thread::sleep_for(STACK_PAUSE);
  }
  return record;
}

}  // namespace

void install_crash_guard() {
  if constexpr (!GUARD_AVAILABLE) return;
  static const bool done = [] {
    record_stacks = backtrace_style() != BacktraceStyle::Off;
    // The first walk may load the unwinder and set up its tables, which allocates; that happens
    // here rather than in the handler.
    if (record_stacks) warm_up_stack_walk();
    bool any = false;
    for (const int signal : GUARDED_SIGNALS) {
      struct sigaction previous {};
      if (::sigaction(signal, nullptr, &previous) != 0) continue;
      // A signal that someone else already handles (or ignores) stays theirs.
      if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_sigaction = on_fatal_signal;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      ::sigfillset(&action.sa_mask);
      if (::sigaction(signal, &action, nullptr) == 0) any = true;
    }
    installed.store(any);
    detail::set_exit_hook(on_exit_call);
    detail::set_terminate_hook(on_terminate);
    return true;
  }();
  (void)done;
}

bool crash_guard_installed() { return installed.load(std::memory_order_relaxed); }

CheckCrashScope::CheckCrashScope(std::uint64_t id, CaptureBuffer* buffer,
                                 const CheckDescriptor* check) {
  detail::current_check.id = id;
  detail::current_check.buffer = buffer;
  detail::current_check.check = check;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  detail::current_check.member = true;
}

CheckCrashScope::~CheckCrashScope() {
  detail::current_check.member = false;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  detail::current_check.buffer = nullptr;
  detail::current_check.check = nullptr;
}

std::optional<CrashRecord> crash_record() {
  if (crashes.load(std::memory_order_acquire) == 0) return std::nullopt;
  return record_of(0);
}

std::vector<CrashRecord> crash_records(std::size_t first) {
  std::vector<CrashRecord> records;
  const std::size_t count = std::min(crashes.load(std::memory_order_acquire), slots.size());
  for (std::size_t index = first; index < count; ++index) {
    if (std::optional<CrashRecord> record = record_of(index)) records.push_back(*record);
  }
  return records;
}

CrashWatch::CrashWatch(ResultChannel& channel) {
  if (!crash_guard_installed() || crashes.load() != 0) return;
  alert_target.store(&channel, std::memory_order_release);
  armed.store(true);
  watching_ = true;
}

CrashWatch::~CrashWatch() {
  if (!watching_) return;
  // A fault from now on, on a worker that a fail-fast stop left running, ends the process at
  // once, unless a crash came first. The channel stays the alert's target: a crash may still be
  // on its way to it, and the crashed thread keeps the channel alive.
  armed.store(false);
}

}  // namespace checkrun
