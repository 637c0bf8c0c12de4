// Worker threads that run checks: named, with a chosen stack size, joined by the main thread.
#ifndef RUNNER_WORKER_WORKER_HPP
#define RUNNER_WORKER_WORKER_HPP

#include <pthread.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "runner/worker/stack_pool.hpp"

namespace checkrun {

/// The variable that sets the stack size of worker threads, in bytes.
/// The stack size when the variable is unset or not a number: 2 MiB.
inline constexpr std::size_t DEFAULT_WORKER_STACK = 2 * 1024 * 1024;

class WorkerStart;

/// A started worker that has not been joined. Deliberately a plain handle: dropping it leaves the
/// thread running, which is what a fail-fast stop needs (std::thread would terminate instead).
struct WorkerThread {
  pthread_t thread{};
  ThreadStack stack;          ///< the runner's stack the thread runs on, reused once joined
  StackPool* pool = nullptr;  ///< where the stack goes back to
  /// What the thread was started with; ended by join_worker, on the joining thread, so that a
  /// worker whose check allocates nothing never touches the allocator (a thread's first free sets
  /// up its own allocator cache, which the thread library takes apart again as the thread ends).
  WorkerStart* start = nullptr;

  /// Whether `start` lies in the stack's slot, not on the heap.
  bool start_in_slot() const { return start != nullptr && start == stack.start_slot; }
};

/// How a worker thread ended.
enum class WorkerEnd {
  Normal,
  Abnormal,  ///< a failure escaped the thread's exit work, after its result was sent
};

/// The name of a worker thread: a view of text that `owner`, when set, keeps alive for as long as
/// the thread may run; without an owner the text must outlive the thread (a literal, say).
struct WorkerName {
  WorkerName(const char* literal) : text(literal) {}
  WorkerName(std::string_view shown, std::shared_ptr<const void> keeps)
      : text(shown), owner(std::move(keeps)) {}
  std::string_view text;
  std::shared_ptr<const void> owner;
};

/// Starts `body` (a callable taking nothing) on a new thread named `name`, the name failure texts
/// show for that thread, with a stack of worker_stack_size() bytes (at least 64 KiB; a size beyond
/// any address space is refused with EAGAIN). The stack comes from the runner's pool: a joined
/// worker's stack goes to the next worker, so that at most as many stacks are mapped as workers run
/// at once. `body` must not throw (an escaping exception ends the process through std::terminate).
/// After `body` the thread runs its exit work (at_worker_exit). On refusal returns the errno value
/// of pthread_create: EAGAIN when a resource limit was hit. `injected_error` is a test hook: when
/// not 0, creation is refused with that value untried. What a started worker runs, with its name
/// and stack: made in the slot of the worker's stack (on the heap when it does not fit there, or
/// on a stack the thread library maps), the callable of spawn_worker inside it.
class WorkerStart {
 public:
  explicit WorkerStart(WorkerName thread_name) : name(std::move(thread_name)) {}
  WorkerStart(const WorkerStart&) = delete;
  WorkerStart& operator=(const WorkerStart&) = delete;
  virtual ~WorkerStart() = default;
  /// The thread's work; must not throw.
  virtual void run() noexcept = 0;
  /// Lets go of what the work holds, once it has run; the start itself stays until the join.
  virtual void release() noexcept = 0;

  WorkerName name;
  ThreadStack stack{};  ///< the runner's stack, when the thread runs on one (set when started)
};

/// Makes the start of one worker, once: in `slot` (START_SLOT_SIZE bytes) when it is given and
/// the start fits, else on the heap.
class StartMaker {
 public:
  virtual WorkerStart* make(void* slot) = 0;

 protected:
  ~StartMaker() = default;
};

/// spawn_worker with the start made by `maker`: in the slot of the worker's stack, so that a
/// worker started on a reused stack allocates nothing.
std::expected<WorkerThread, int> spawn_worker_start(StartMaker& maker);

template <class Body>
std::expected<WorkerThread, int> spawn_worker(WorkerName name, Body body, int injected_error = 0) {
  if (injected_error != 0) return std::unexpected(injected_error);
  class Start final : public WorkerStart {
   public:
    Start(WorkerName thread_name, Body body)
        : WorkerStart(std::move(thread_name)), body_(std::move(body)) {}
    void run() noexcept override { (*body_)(); }
    void release() noexcept override { body_.reset(); }

   private:
    std::optional<Body> body_;
  };
  class Maker final : public StartMaker {
   public:
    Maker(WorkerName& thread_name, Body& body) : name_(thread_name), body_(body) {}
    WorkerStart* make(void* slot) override {
      if constexpr (sizeof(Start) <= START_SLOT_SIZE &&
                    alignof(Start) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        if (slot != nullptr) return new (slot) Start(std::move(name_), std::move(body_));
      }
      return new Start(std::move(name_), std::move(body_));
    }

   private:
    WorkerName& name_;
    Body& body_;
  };
  Maker maker(name, body);
  return spawn_worker_start(maker);
}

/// Waits for the worker to end and tells how it ended; its stack goes back to the pool and its
/// start is freed. Call once per worker, on the main thread.
WorkerEnd join_worker(WorkerThread worker);

/// Gives up on joining the worker, which may run on past the run (a fail-fast stop, say): the
/// thread is detached, and what it was started with is kept, reachable, for as long as the
/// process lives. Instead of join_worker, on the main thread; the handle is not used again.
void leave_running(const WorkerThread& worker);

/// Registers work that the calling thread runs when its check's part is over: on a worker,
/// after the check's result has been sent, just before the thread ends. A failure raised by it
/// (a failing assertion, any exception) does not end the process: it makes the worker end
/// abnormally, and the runner reports a check that passed as failed after reporting success.
/// Work registered on other threads runs only when that thread calls run_worker_exit_work.
void at_worker_exit(std::function<void()> work);

/// Whether the calling thread has exit work registered that has not run yet.
bool has_worker_exit_work();

/// Runs and clears the calling thread's exit work, in registration order, stopping at the first
/// failure. True when all of it completed.
bool run_worker_exit_work();

/// Stack size of worker threads: the setting CHECKRUN_CHECK_MIN_STACK as the first call finds it,
/// else DEFAULT_WORKER_STACK.
std::size_t worker_stack_size();

/// Whether workers run on stacks the runner maps and reuses; not under ThreadSanitizer, which
/// enlarges a thread's stack for its own use and so needs the thread library to map it.
bool runner_owns_worker_stacks();

/// The stack size a setting asks for: a decimal number of bytes (optional leading "+"), else
/// DEFAULT_WORKER_STACK.
std::size_t stack_size_from_setting(const std::optional<std::string>& value);

}  // namespace checkrun

#endif
