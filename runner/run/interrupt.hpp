// Interrupted runs: SIGINT, SIGTERM and SIGHUP during a run wake the main thread, which reports
// the checks still running as failed, finishes every report and then ends the process by the
// signal. The report on standard output gets two seconds from the first interrupt: a write that
// has not gone through by then (a reader that stopped reading) gives up, and the log and the
// JUnit file are finished all the same. A second such signal gives standard output up at once,
// and a third ends the process at once; a signal that repeats the first within a tenth of a
// second (a tool that signals the command and then its process group) is that same interrupt.
#ifndef RUNNER_RUN_INTERRUPT_HPP
#define RUNNER_RUN_INTERRUPT_HPP

#include "runner/worker/result_channel.hpp"

namespace checkrun {

/// Catches SIGINT, SIGTERM and SIGHUP for the rest of the process, each only while it still has
/// its default action: one that is ignored or handled (by whoever started the runner, or by the
/// program before its run) stays so. Idempotent. Does nothing in sanitizer builds, as for
/// crashes.
void install_interrupt_handlers();

/// Gives the interrupts whose handlers install_interrupt_handlers put in place their default
/// action back: once the run's report is finished, an interrupt ends the process at once. One
/// caught before stays caught (interrupt_signal()).
void end_interrupt_handling();

/// The first interrupting signal caught, or 0.
int interrupt_signal();

/// From now on an interrupt raises the alert of `channel`, and one already caught raises it at
/// once. The channel is kept alive for the rest of the process.
void alert_on_interrupt(ResultChannelPtr channel);

}  // namespace checkrun

#endif
