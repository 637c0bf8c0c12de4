// A worker's alternate signal stack, on which the crash guard's handler runs even when the
// check overflowed the worker's own stack, and the bounds of that own stack, by which the handler
// tells an overflow of it.
#ifndef RUNNER_WORKER_SIGNAL_STACK_HPP
#define RUNNER_WORKER_SIGNAL_STACK_HPP

#include <signal.h>

#include <cstddef>

namespace checkrun {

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

/// Whether `signal`, delivered to the calling thread with `info` and `context` as its handler
/// received them, is a SIGSEGV or SIGBUS that overflowed the worker's own stack (one named to
/// its WorkerSignalStack): the size of that stack when it is, else 0. Safe in a signal handler.
std::size_t overflowed_worker_stack(int signal, const siginfo_t* info,
                                    const void* context) noexcept;

}  // namespace checkrun

#endif
