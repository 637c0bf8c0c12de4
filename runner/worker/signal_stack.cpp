// A worker's alternate signal stack and the bounds of its own stack.
#include "runner/worker/signal_stack.hpp"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "runner/base/sanitizers.hpp"
#include "runner/worker/crash_guard.hpp"

namespace checkrun {

namespace {

// Enough for the handler, which calls nothing deep, on any platform.
constexpr std::size_t MIN_SIGNAL_STACK = 64 * 1024;

// The calling worker's own stack, when the runner mapped it: its lowest usable address and its
// size. Plain data, read by the handler.
constinit thread_local std::uintptr_t worker_stack_low = 0;
constinit thread_local std::size_t worker_stack_size_bytes = 0;

// The stack pointer the signal interrupted, where the platform's context names it; 0 elsewhere.
std::uintptr_t interrupted_stack_pointer(const void* context) noexcept {
  const auto* const uc = static_cast<const ucontext_t*>(context);
  if (uc == nullptr) return 0;
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
  return 0;
#endif
}

// Whether a SIGSEGV or SIGBUS on a worker overflowed its stack: the fault lies in the guard page
// below it, or the stack pointer has left it downwards (a frame larger than the guard page
// jumps over it).
bool overflowed_own_stack(int signal, const siginfo_t* info, const void* context) noexcept {
  if ((signal != SIGSEGV && signal != SIGBUS) || worker_stack_low == 0) return false;
  const std::uintptr_t low = worker_stack_low;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto fault = reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr);
  if (fault < low && fault >= low - page) return true;
  const std::uintptr_t sp = interrupted_stack_pointer(context);
  return sp != 0 && sp < low && low - sp <= 64 * worker_stack_size_bytes;
}

}  // namespace

std::size_t worker_signal_stack_size() {
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t size = std::max(static_cast<std::size_t>(SIGSTKSZ), MIN_SIGNAL_STACK);
  if (page <= 0) return size;
  const auto p = static_cast<std::size_t>(page);
  return (size + p - 1) / p * p;
}

std::size_t overflowed_worker_stack(int signal, const siginfo_t* info,
                                    const void* context) noexcept {
  return overflowed_own_stack(signal, info, context) ? worker_stack_size_bytes : 0;
}

WorkerSignalStack::WorkerSignalStack(void* provided, std::size_t provided_size, void* stack,
                                     std::size_t stack_size) {
  worker_stack_low = reinterpret_cast<std::uintptr_t>(stack);
  worker_stack_size_bytes = stack_size;
  // In sanitizer builds the stack serves the sanitizer's handlers, which report a stack
  // overflow only when they have a stack to run on.
  if (!SIGNAL_SANITIZER && !crash_guard_installed()) return;
  // A stack that the thread already has (from a runtime that started it) serves as well. Before
  // mapping one, the thread is asked; a provided stack is set and the answer comes with it.
  const bool mapped = provided == nullptr;
  if (mapped) {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  }
  const std::size_t size = mapped ? worker_signal_stack_size() : provided_size;
  void* memory = mapped ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)
                        : provided;
  // Without a stack of its own the worker is still guarded, except against an overflow.
  if (memory == MAP_FAILED) return;
  stack_t alternate{};
  alternate.ss_sp = memory;
  alternate.ss_size = size;
  stack_t previous{};
  if (::sigaltstack(&alternate, &previous) != 0) {
    if (mapped) ::munmap(memory, size);
    return;
  }
  if (!mapped && (previous.ss_flags & SS_DISABLE) == 0) {
    ::sigaltstack(&previous, nullptr);
    return;
  }
  stack_ = memory;
  size_ = size;
  mapped_ = mapped;
}

WorkerSignalStack::~WorkerSignalStack() {
  worker_stack_low = 0;
  worker_stack_size_bytes = 0;
  // A provided stack stays set until the thread ends: it is the caller's for as long as the
  // thread lives, and a signal in the thread's last steps still finds it.
  if (stack_ == nullptr || !mapped_) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  if (mapped_) ::munmap(stack_, size_);
}

}  // namespace checkrun
