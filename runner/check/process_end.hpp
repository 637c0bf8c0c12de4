// The ways the runner ends a check program short of returning from main. A run that ends normally
// (passed, listed, help shown) returns from main instead, so that static destructors and atexit
// handlers (a leak checker's among them) run; every other end goes through here.
//
// None of these runs static destructors or atexit handlers: workers may still be running (after
// a fail-fast stop, a crash or an interrupt), and tearing down the state they use would pull it
// out from under them.
#ifndef RUNNER_CHECK_PROCESS_END_HPP
#define RUNNER_CHECK_PROCESS_END_HPP

namespace checkrun {

/// The status of a run that failed, and of the runner's own failures.
inline constexpr int FAILURE_STATUS = 101;

/// Ends the process with `status` at once, flushing nothing: for the runner's own output, which
/// is written unbuffered. Safe in a signal handler.
[[noreturn]] void end_now(int status) noexcept;

/// Ends the process with `status` once whatever sits in a stream buffer (the C++ standard
/// streams, then every C stream) has been handed on, or after a second when that does not end
/// (a stream's lock held for good, a reader that stopped reading).
[[noreturn]] void end_process(int status);

/// Whether standard output's and standard error's C streams are free of locks held by another
/// thread (a check that took one and never gave it back).
bool standard_streams_free() noexcept;

/// Ends the process by SIGABRT: for a terminate, whose report has been written, and for what
/// cannot happen.
[[noreturn]] void end_by_abort() noexcept;

/// Puts `signal` back to its default action, unblocks it and raises it on the calling thread.
/// Safe in a signal handler. For a signal whose default action ends the process, it ends here
/// (unless the signal is blocked on every other path, which raise() rules out).
void raise_with_default_action(int signal) noexcept;

/// Ends the process by `signal` with its default action, so that the status (and a core dump)
/// tell what happened. What a check left in standard output's and standard error's C streams goes
/// out first, unless the stream's lock is held (by a thread stopped for good).
[[noreturn]] void end_by_signal(int signal);

}  // namespace checkrun

#endif
