// The texts that tell how a check ended when the check itself did not say: a crash, an
// interrupt, a check that should have failed, a thread that failed after its check passed, the
// checks that did not run, and the warning about a check that runs long. Pure.
#ifndef RUNNER_CHECK_OUTCOME_TEXT_HPP
#define RUNNER_CHECK_OUTCOME_TEXT_HPP

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checkrun {

/// The message of a check ended by `signal`: "received signal SIGSEGV (11, Segmentation fault)";
/// a signal other than SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT goes by its number alone.
std::string signal_message(int signal);

/// A size as "2 MiB", "640 KiB" or "1000 bytes": the largest unit that divides it.
std::string size_text(std::size_t bytes);

/// What a crashed check failed with: "check called exit(N)" when its thread called `exit_call`
/// ("exit" when none is named, "_exit", "_Exit", "quick_exit") with `exit_status`; "check called
/// execve" when it called an exec function, named by `exit_call`, with no status; else the
/// message of `signal`; for an overflow of a worker's stack of `overflowed_stack` bytes, that
/// message and ": stack overflow (the check's stack is 2 MiB; CHECKRUN_CHECK_MIN_STACK sets
/// it)", with the stack's size and the setting's variable.
std::string crash_message(int signal, std::optional<int> exit_status,
                          std::optional<std::size_t> overflowed_stack,
                          std::string_view exit_call = {});
/// The same of a record of a crash (the worker's CrashRecord), read from its fields of those names.
template <class Crash>
std::string crash_message(const Crash& crash) {
  return crash_message(crash.signal, crash.exit_status, crash.overflowed_stack, crash.exit_call);
}

/// The message of a check still running when the run was interrupted by `signal`, after it had
/// run for `ran`: "interrupted by SIGTERM (15) after 12.3 s" (tenths of a second, rounded down);
/// a signal other than SIGHUP, SIGINT and SIGTERM goes by its number ("signal 10").
std::string interrupt_message(int signal, std::chrono::nanoseconds ran);

/// The note on standard error after a crash's failure text naming the checks that did not run
/// (still running on other workers, or never started), in run order: "note: 2 checks did not
/// run: a::x, a::y\n", at most ten names, then " and N more". Empty when there are none.
std::string not_run_note(const std::vector<std::string_view>& names);

/// What a check called `name` that is still running after a minute has done:
/// "a::b has been running for over 60 seconds".
std::string running_long_text(std::string_view name);

/// The message of a check that passed but whose thread failed afterwards.
inline constexpr std::string_view AFTER_SUCCESS_MESSAGE =
    "check thread failed after reporting success";

/// The message of a check declared to fail that returned.
inline constexpr std::string_view DID_NOT_FAIL_MESSAGE = "check did not fail as expected";

}  // namespace checkrun

#endif
