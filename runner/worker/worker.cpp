// Starting, naming and joining worker threads, and their exit work.
#include "runner/worker/worker.hpp"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "lib/text.hpp"
#include "runner/base/sanitizers.hpp"
#include "runner/base/settings.hpp"
#include "runner/check/failure.hpp"
#include "runner/worker/signal_stack.hpp"

namespace checkrun {

namespace {

// Smaller stacks are raised to this: the runner's own work on a worker (capture, a failure text
// with a full backtrace and demangled names) needs it, in instrumented builds too, and a check
// that cannot even report its failure is of no use to anyone.
constexpr std::size_t MIN_WORKER_STACK = 64 * 1024;
// Larger than any address space, and small enough that adding a guard page cannot overflow.
constexpr std::size_t MAX_WORKER_STACK = std::numeric_limits<std::size_t>::max() / 4;

// The value a worker returns through pthread_join when its exit work failed.
void* const ABNORMAL_END = reinterpret_cast<void*>(std::uintptr_t{1});

// Exit work is per thread: a check registers it on the thread it runs on.
thread_local std::vector<std::function<void()>> exit_work;
// Set once this thread has registered exit work. Most threads never do, and testing this flag
// spares them the destructor registration that the first touch of the vector costs.
thread_local bool has_exit_work = false;

void* worker_main(void* arg) noexcept {
  auto* const raw_start = static_cast<WorkerStart*>(arg);
  // First in, last out: the thread is guarded for as long as it runs anything.
  const WorkerSignalStack signal_stack(raw_start->stack.signal_base, raw_start->stack.signal_size,
                                       raw_start->stack.base, raw_start->stack.size);
  // The start, with the name failure texts show, stays until the join; what the body holds is
  // let go of before the exit work runs.
  set_current_thread_name(raw_start->name.text);
  raw_start->run();
  raw_start->release();
  return run_worker_exit_work() ? nullptr : ABNORMAL_END;
}

// ThreadSanitizer needs room of its own on every thread's stack and enlarges a stack asked for
// by size; a stack handed over whole cannot grow, so under it the thread library maps each
// worker's stack as it would without the pool.
constexpr bool RUNNER_OWNS_STACKS = !THREAD_SANITIZER;

// Ends a worker's start where it was made: in its stack's slot, or on the heap.
void end_start(const WorkerThread& worker) {
  if (worker.start_in_slot()) {
    worker.start->~WorkerStart();
  } else {
    delete worker.start;
  }
}

// Starts a worker on a stack of `size` bytes that the thread library maps.
std::expected<WorkerThread, int> spawn_on_library_stack(std::size_t size, StartMaker& maker) {
  std::unique_ptr<WorkerStart> start(maker.make(nullptr));
  pthread_attr_t attr;
  if (const int rc = ::pthread_attr_init(&attr); rc != 0) return std::unexpected(rc);
  if (::pthread_attr_setstacksize(&attr, size) != 0) {
    ::pthread_attr_destroy(&attr);
    ::pthread_attr_init(&attr);
  }
  WorkerThread worker{};
  const int rc = ::pthread_create(&worker.thread, &attr, worker_main, start.get());
  ::pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(rc);
  worker.start = start.release();  // freed by the join
  return worker;
}

}  // namespace

std::size_t stack_size_from_setting(const std::optional<std::string>& value) {
  if (!value) return DEFAULT_WORKER_STACK;
  const auto bytes = parse_decimal_u64(*value);
  return bytes ? static_cast<std::size_t>(*bytes) : DEFAULT_WORKER_STACK;
}

bool runner_owns_worker_stacks() { return RUNNER_OWNS_STACKS; }

std::size_t worker_stack_size() {
  static const std::size_t size = stack_size_from_setting(process_settings()[Setting::MinStack]);
  return size;
}

std::expected<WorkerThread, int> spawn_worker_start(StartMaker& maker) {
  // A request below what the runner needs (or the platform accepts) gets that instead. A
  // request beyond any address space is capped far below where the size arithmetic overflows,
  // so that it is refused as what it is, a lack of memory (EAGAIN: the check runs on the main
  // thread), and not as an invalid argument that stops the runner.
  static StackPool stacks = [] {
    const std::size_t minimum =
        std::max(static_cast<std::size_t>(PTHREAD_STACK_MIN), MIN_WORKER_STACK);
    return StackPool(std::clamp(worker_stack_size(), minimum, MAX_WORKER_STACK),
                     worker_signal_stack_size());
  }();
  if constexpr (!RUNNER_OWNS_STACKS) return spawn_on_library_stack(stacks.stack_size(), maker);
  const auto stack = stacks.take();
  if (!stack) return std::unexpected(EAGAIN);

  pthread_attr_t attr;
  if (const int rc = ::pthread_attr_init(&attr); rc != 0) {
    stacks.give_back(*stack);
    return std::unexpected(rc);
  }
  WorkerStart* const start = maker.make(stack->start_slot);
  start->stack = *stack;
  int rc = ::pthread_attr_setstack(&attr, stack->base, stack->size);
  WorkerThread worker{.thread = {}, .stack = *stack, .pool = &stacks, .start = start};
  if (rc == 0) rc = ::pthread_create(&worker.thread, &attr, worker_main, start);
  ::pthread_attr_destroy(&attr);
  if (rc != 0) {
    end_start(worker);
    stacks.give_back(*stack);
    return std::unexpected(rc);
  }
  return worker;  // its start is ended by the join
}

WorkerEnd join_worker(WorkerThread worker) {
  void* result = nullptr;
  ::pthread_join(worker.thread, &result);
  // The thread has ended: nothing runs on its stack any more, and nothing reads its start. The
  // start goes first, as it may lie in the stack's slot.
  end_start(worker);
  if (worker.pool != nullptr) worker.pool->give_back(worker.stack);
  return result == ABNORMAL_END ? WorkerEnd::Abnormal : WorkerEnd::Normal;
}

void leave_running(const WorkerThread& worker) {
  // Nothing will join it: the thread library frees the thread as it ends. Its stack, if the
  // runner's, is not handed on, nor the stack's slot, where its start may lie.
  ::pthread_detach(worker.thread);
  // Never destroyed: a worker left running may still read its start while the process ends.
  static auto* const left = new std::vector<WorkerStart*>();
  if (worker.start != nullptr) left->push_back(worker.start);
}

void at_worker_exit(std::function<void()> work) {
  has_exit_work = true;
  exit_work.push_back(std::move(work));
}

bool has_worker_exit_work() { return has_exit_work && !exit_work.empty(); }

bool run_worker_exit_work() {
  if (!has_exit_work) return true;
  std::vector<std::function<void()>> work = std::move(exit_work);
  exit_work.clear();
  for (auto& step : work) {
    try {
      step();
    } catch (abi::__forced_unwind&) {
      throw;  // thread cancellation must unwind to its end
    } catch (...) {
      return false;
    }
  }
  return true;
}

}  // namespace checkrun
