// The program's ways of ending or replacing itself: every program linking the runner has its
// references to exit, _exit, _Exit, quick_exit and the exec family routed through a hook
// (exit_hook.cpp), so that a check that calls one can be stopped and reported instead of ending
// the run as if it had passed.
#ifndef RUNNER_CHECK_EXIT_HOOK_HPP
#define RUNNER_CHECK_EXIT_HOOK_HPP

namespace checkrun::detail {

/// A call that would end the process or replace its program.
struct ExitCall {
  const char* name = "exit";  ///< the function called: "exit", "_exit", "execve", ...
  int status = 0;             ///< the status it was given; 0 for the exec family
  bool replaces = false;      ///< an exec: the program would be replaced, not ended
};

/// Called with each such call of the program's code, on the calling thread, before it goes
/// ahead; it returns when the call is to go ahead, and may instead hold the thread for good or
/// end the process itself.
using ExitHook = void (*)(const ExitCall& call);

/// Sets the hook (null: none, every call goes ahead at once). Any thread may call it.
void set_exit_hook(ExitHook hook) noexcept;

/// The C library's _Exit, past the hook: ends the process with `status` at once. Safe in a
/// signal handler.
[[noreturn]] void real_exit_now(int status) noexcept;

/// The C library's exit, past the hook.
[[noreturn]] void real_exit(int status);

}  // namespace checkrun::detail

#endif
