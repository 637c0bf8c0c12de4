// Memory set aside at start for the runner's own work once the process can get no more: the
// failure text of a check that ran out of memory, its result and the rest of the report.
//
// The reserve is address space mapped at start and never touched, so it costs no memory until it
// is let go of. An allocation through operator new that fails calls the handler installed here:
// on a thread that runs a check's own code the failure is the check's (std::bad_alloc, or the
// handler the program had before); anywhere else, which is the runner's code, one part of the
// reserve goes back to the system and the allocation is tried again.
#ifndef RUNNER_CHECK_MEMORY_RESERVE_HPP
#define RUNNER_CHECK_MEMORY_RESERVE_HPP

namespace checkrun {

/// Maps the reserve and installs the allocation-failure handler. Main thread, once, before any
/// check runs; without the mapping the handler still makes the check's failures its own.
void install_memory_reserve();

/// Lets go of one part of the reserve; false when none is left. Any thread.
bool release_memory_reserve() noexcept;

/// While one lives, the calling thread runs a check's own code (its entry function): an
/// allocation that fails there leaves the reserve alone. A thread that a check started runs the
/// check's code throughout, unless inside a RunnerCodeScope.
class CheckCodeScope {
 public:
  CheckCodeScope() noexcept;
  ~CheckCodeScope();
  CheckCodeScope(const CheckCodeScope&) = delete;
  CheckCodeScope& operator=(const CheckCodeScope&) = delete;

 private:
  unsigned char previous_;
};

/// While one lives, the calling thread runs the runner's code on a check's behalf (a failure
/// text, the terminate handler): an allocation that fails there may use the reserve.
class RunnerCodeScope {
 public:
  RunnerCodeScope() noexcept;
  ~RunnerCodeScope();
  RunnerCodeScope(const RunnerCodeScope&) = delete;
  RunnerCodeScope& operator=(const RunnerCodeScope&) = delete;

 private:
  unsigned char previous_;
};

}  // namespace checkrun

#endif
