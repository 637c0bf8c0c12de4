// Mapping worker stacks with guard pages, and handing them on.
#include "runner/worker/stack_pool.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace checkrun {

namespace {

std::size_t page_size() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

std::size_t round_up(std::size_t bytes, std::size_t page) {
  return (bytes + page - 1) / page * page;
}

}  // namespace

StackPool::StackPool(std::size_t size, std::size_t signal_size) : guard_(page_size()) {
  size_ = round_up(size, guard_);
  signal_size_ = round_up(signal_size, guard_);
  // A run keeps about as many stacks as it runs workers at once: room for a few now, so that
  // handing one back does not allocate.
  free_.reserve(8);
}

StackPool::~StackPool() {
  for (const ThreadStack& stack : free_) {
    ::munmap(static_cast<char*>(stack.base) - below_stack(), mapping_size());
    ::operator delete(stack.start_slot);
  }
}

std::size_t StackPool::below_stack() const {
  return guard_ + (signal_size_ == 0 ? 0 : signal_size_ + guard_);
}

std::size_t StackPool::mapping_size() const { return below_stack() + size_; }

std::expected<ThreadStack, int> StackPool::take() {
  {
    const std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      const ThreadStack stack = free_.back();
      free_.pop_back();
      return stack;
    }
  }
  if (size_ > SIZE_MAX - below_stack()) return std::unexpected(ENOMEM);
  // Stacks grow down. From the lowest address: the signal stack's guard page and the signal
  // stack (when there is one), then the stack's guard page and the stack. A signal stack that is
  // mapped with its thread's stack and reused with it costs no mapping per thread.
  char* const mapping = static_cast<char*>(
      ::mmap(nullptr, mapping_size(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0));
  if (mapping == MAP_FAILED) return std::unexpected(errno);
  ThreadStack stack{.base = mapping + below_stack(), .size = size_};
  if (signal_size_ != 0) {
    stack.signal_base = mapping + guard_;
    stack.signal_size = signal_size_;
  }
  const bool usable = ::mprotect(stack.base, stack.size, PROT_READ | PROT_WRITE) == 0 &&
                      (signal_size_ == 0 ||
                       ::mprotect(stack.signal_base, signal_size_, PROT_READ | PROT_WRITE) == 0);
  if (!usable) {
    const int error = errno;
    ::munmap(mapping, mapping_size());
    return std::unexpected(error);
  }
  // Made once with the stack and reused with it, so that starting a thread on a reused stack
  // allocates nothing.
  stack.start_slot = ::operator new(START_SLOT_SIZE, std::nothrow);
  return stack;
}

void StackPool::give_back(ThreadStack stack) {
  const std::lock_guard lock(mutex_);
  free_.push_back(stack);
}

}  // namespace checkrun
