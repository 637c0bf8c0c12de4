// The memory reserve and the handler of failed allocations.
#include "runner/check/memory_reserve.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "runner/check/check_thread.hpp"

namespace checkrun {

namespace {

// Parts, so that what a check still allocating takes of one part leaves the others: the runner's
// work after an out-of-memory failure (a failure text, a result, a report of small output) fits
// in one part many times over.
constexpr std::size_t RESERVE_PARTS = 4;
constexpr std::size_t PART_SIZE = std::size_t{8} << 20;

// The mapping, or null when it could not be made; parts are let go of from its start.
constinit std::atomic<char*> reserve{nullptr};
constinit std::atomic<std::size_t> parts_released{RESERVE_PARTS};

// The handler the program had before, called for a check's own failures.
constinit std::new_handler previous_handler = nullptr;

// Whose code the calling thread runs, as the innermost scope says; with none, a thread that a
// check started runs the check's.
enum class Code : unsigned char { Unsaid, Check, Runner };
constinit thread_local Code running = Code::Unsaid;

bool in_check_code() noexcept {
  return running == Code::Check || (running == Code::Unsaid && detail::current_check.started);
}

void on_failed_allocation() {
  if (in_check_code()) {
    if (previous_handler != nullptr) {
      previous_handler();
      return;
    }
    throw std::bad_alloc();
  }
  if (!release_memory_reserve()) throw std::bad_alloc();
}

}  // namespace

void install_memory_reserve() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Mapped writable and accounted, so that letting it go frees what an allocation is refused
  // for: address space under a limit, or the commit charge where the system does not overcommit.
  void* const mapped = ::mmap(nullptr, RESERVE_PARTS * PART_SIZE, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped != MAP_FAILED) {
    reserve.store(static_cast<char*>(mapped));
    parts_released.store(0);
  }
  previous_handler = std::set_new_handler(on_failed_allocation);
}

bool release_memory_reserve() noexcept {
  char* const base = reserve.load();
  if (base == nullptr) return false;
  const std::size_t part = parts_released.fetch_add(1);
  if (part >= RESERVE_PARTS) return false;
  (void)::munmap(base + part * PART_SIZE, PART_SIZE);
  return true;
}

CheckCodeScope::CheckCodeScope() noexcept : previous_(static_cast<unsigned char>(running)) {
  running = Code::Check;
}

CheckCodeScope::~CheckCodeScope() { running = static_cast<Code>(previous_); }

RunnerCodeScope::RunnerCodeScope() noexcept : previous_(static_cast<unsigned char>(running)) {
  running = Code::Runner;
}

RunnerCodeScope::~RunnerCodeScope() { running = static_cast<Code>(previous_); }

}  // namespace checkrun
