// Checks that take all the memory the process may have and keep it for good, then let
// std::bad_alloc escape or fail a step, beside a witness that passes: run under a limit of the
// address space, each must still be reported failed with its text, and the report finished.
#define CHECKRUN_MODULE "memory"
#include <cstddef>
#include <new>
#include <string>

#include <checkrun/checkrun.hpp>

namespace {

// Every block taken, chained through the blocks themselves: holding them needs no memory more.
struct Block {
  Block* next;
};
Block* held = nullptr;

// Takes blocks, from large to the smallest, until not even the smallest can be had.
void hold_all_memory() {
  for (std::size_t size = std::size_t{64} << 20; size >= sizeof(Block); size /= 2) {
    while (void* block = ::operator new(size, std::nothrow)) held = ::new (block) Block{held};
  }
}

}  // namespace

// More than the runner's reserve could ever give back: whatever the runner lets go of meanwhile
// (for the other check, in a run with several workers), these allocations fail.
constexpr std::size_t LARGE = std::size_t{48} << 20;

CHECKRUN_CHECK(holds_all_and_throws) {
  hold_all_memory();
  // The allocation that fails now lets its std::bad_alloc out of the check.
  held = ::new (::operator new(LARGE)) Block{held};
}

CHECKRUN_CHECK(holds_all_and_fails_a_step) {
  // Kept for good, as the rest.
  static const std::string* const left = new std::string(LARGE, 'l');
  static const std::string* const right = new std::string(LARGE, 'r');
  hold_all_memory();
  // The step cannot form its message: std::bad_alloc.
  CHECKRUN_EQ(*left, *right);
}

CHECKRUN_CHECK(witness) { CHECKRUN_EQ(1 + 1, 2); }
