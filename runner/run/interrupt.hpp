// Interrupted runs: SIGINT, SIGTERM and SIGHUP during a run wake the main thread, which reports
// the checks still running as failed, finishes every report and then ends the process by the
// signal. A second such signal ends the process at once, unless it repeats the first within a
// tenth of a second (a tool that signals the command and then its process group).
#ifndef RUNNER_RUN_INTERRUPT_HPP
#define RUNNER_RUN_INTERRUPT_HPP

#include "runner/worker/result_channel.hpp"

namespace checkrun {

/// Catches SIGINT, SIGTERM and SIGHUP for the rest of the process, each only while it still has
/// its default action: one that is ignored or handled (by whoever started the runner, or by the
/// program before its run) stays so. Idempotent. Does nothing in sanitizer builds, as for
/// crashes.
void install_interrupt_handlers();

/// The first interrupting signal caught, or 0.
int interrupt_signal();

/// From now on an interrupt raises the alert of `channel`, and one already caught raises it at
/// once. The channel is kept alive for the rest of the process.
void alert_on_interrupt(ResultChannelPtr channel);

}  // namespace checkrun

#endif
