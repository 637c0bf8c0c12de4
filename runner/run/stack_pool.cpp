// Mapping worker stacks with a guard page, and handing them on.
#include "runner/run/stack_pool.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace checkrun {

namespace {

// Supplies thread stacks that each sit just above an inaccessible guard page. A request reuses the
// stack given back last, or maps a new one when none is free; the pool's destructor unmaps those
// on the free list. The mutex covers that list only, so mapping runs outside it.
std::size_t page_size() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace

StackPool::StackPool(std::size_t size) : guard_(page_size()) {
  // Rounds up to whole pages: with 4096-byte pages, 10000 becomes 12288.
  size_ = (size + guard_ - 1) / guard_ * guard_;
}

StackPool::~StackPool() {
  for (const ThreadStack& stack : free_) {
    ::munmap(static_cast<char*>(stack.base) - guard_, stack.size + guard_);
  }
}

std::expected<ThreadStack, int> StackPool::take() {
  {
    const std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      const ThreadStack stack = free_.back();
      free_.pop_back();
      return stack;
    }
  }
  if (size_ > SIZE_MAX - guard_) return std::unexpected(ENOMEM);
  // Stacks grow down: the guard page is the lowest page of the mapping.
  void* const mapping = ::mmap(nullptr, size_ + guard_, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return std::unexpected(errno);
  if (::mprotect(mapping, guard_, PROT_NONE) != 0) {
    // Saved first, because munmap may overwrite errno.
    const int error = errno;
    ::munmap(mapping, size_ + guard_);
    return std::unexpected(error);
  }
  return ThreadStack{static_cast<char*>(mapping) + guard_, size_};
}

void StackPool::give_back(ThreadStack stack) {
  const std::lock_guard lock(mutex_);
  free_.push_back(stack);
}

}  // namespace checkrun
