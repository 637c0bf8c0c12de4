// Thread stacks owned by the runner and handed from one worker to the next.
#ifndef RUNNER_WORKER_STACK_POOL_HPP
#define RUNNER_WORKER_STACK_POOL_HPP

#include <cstddef>
#include <expected>
#include <mutex>
#include <vector>

namespace checkrun {

/// Bytes of the slot that goes with each stack of a pool, aligned as the heap aligns.
inline constexpr std::size_t START_SLOT_SIZE = 256;

/// One stack: `size` usable bytes from `base` upwards, with an inaccessible guard page below
/// `base` that stops an overflow. Below that guard lies the thread's signal stack, when the pool
/// has one: `signal_size` bytes from `signal_base`, with a guard page of its own below it.
/// `start_slot` is START_SLOT_SIZE bytes of memory, made with the stack and handed on with it,
/// for what its thread is started with; none when that memory could not be had.
struct ThreadStack {
  void* base = nullptr;
  std::size_t size = 0;
  void* signal_base = nullptr;
  std::size_t signal_size = 0;
  void* start_slot = nullptr;
};

/// Stacks of one size, mapped on first need and kept for reuse: a stack given back after its
/// thread has been joined goes to the next thread, already faulted in, so that a run of many
/// short threads maps and faults in only as many stacks as run at once. Thread-safe.
class StackPool {
 public:
  /// A pool of stacks of `size` bytes each, each with a signal stack of `signal_size` bytes
  /// (none when 0), both rounded up to whole pages.
  explicit StackPool(std::size_t size, std::size_t signal_size = 0);
  ~StackPool();
  StackPool(const StackPool&) = delete;
  StackPool& operator=(const StackPool&) = delete;

  /// A free stack, or a newly mapped one; the errno value of the mapping when there is none.
  std::expected<ThreadStack, int> take();
  /// Gives back a stack from take() whose thread has ended (been joined), for reuse.
  void give_back(ThreadStack stack);

  std::size_t stack_size() const { return size_; }

 private:
  /// Bytes of one mapping below its stack: the guard pages and the signal stack.
  std::size_t below_stack() const;
  /// Bytes of one mapping: what lies below the stack, and the stack.
  std::size_t mapping_size() const;

  std::size_t size_;
  std::size_t signal_size_;
  std::size_t guard_;
  std::mutex mutex_;
  std::vector<ThreadStack> free_;
};

}  // namespace checkrun

#endif
