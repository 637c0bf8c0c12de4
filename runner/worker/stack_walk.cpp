// Walking a stack with the unwinder, one program counter a frame.
#include "runner/worker/stack_walk.hpp"

#include <unwind.h>

#include <array>

namespace checkrun {

namespace {

_Unwind_Reason_Code record_frame(_Unwind_Context* context, void* data) {
  StackWalk& walk = *static_cast<StackWalk*>(data);
  if (walk.count == walk.pcs.size()) return _URC_END_OF_STACK;
  int before_instruction = 0;
  const _Unwind_Ptr pc = _Unwind_GetIPInfo(context, &before_instruction);
  if (pc == 0) return _URC_END_OF_STACK;
  // Only the frame that a signal stopped holds the address of the instruction itself rather
  // than a return address.
  if (before_instruction != 0 && !walk.interrupted) walk.interrupted = walk.count;
  walk.pcs[walk.count++] = static_cast<std::uintptr_t>(pc);
  return _URC_NO_REASON;
}

}  // namespace

StackWalk walk_stack(std::span<std::uintptr_t> pcs) {
  StackWalk walk;
  walk.pcs = pcs;
  _Unwind_Backtrace(record_frame, &walk);
  return walk;
}

void warm_up_stack_walk() {
  std::array<std::uintptr_t, 4> pcs{};
  (void)walk_stack(pcs);
}

}  // namespace checkrun
