// The program's calls of exit: every program linking the runner has its references to exit
// routed through a hook (exit_hook.cpp), so that a check calling exit can be stopped and
// reported instead of ending the run as if it had passed.
#ifndef RUNNER_CHECK_EXIT_HOOK_HPP
#define RUNNER_CHECK_EXIT_HOOK_HPP

namespace checkrun::detail {

/// Called with the status of each exit() of the program's code, on the calling thread, before
/// the process exits; it returns when the exit is to go ahead, and may instead hold the thread
/// for good.
using ExitHook = void (*)(int status);

/// Sets the hook (null: none, exit goes ahead at once). Any thread may call it.
void set_exit_hook(ExitHook hook) noexcept;

}  // namespace checkrun::detail

#endif
