// The list mode (--list): the selected checks through the writer's listing operations.
#ifndef RUNNER_RUN_LIST_MODE_HPP
#define RUNNER_RUN_LIST_MODE_HPP

#include <span>

#include <checkrun/checkrun.hpp>

#include "runner/base/io_error.hpp"
#include "runner/base/output_sink.hpp"
#include "runner/cli/options.hpp"

namespace checkrun {

/// Lists the checks that `options` select from `registry`, in registry order (never shuffled),
/// with the listing writer of the format on `sink`, and one line per check in the log file when
/// one is named. The log file is created after the writer and before anything is written. Returns
/// the first I/O error, which ends the listing.
IoResult list_checks(const RunnerOptions& options, std::span<const CheckDescriptor> registry,
                     OutputSink& sink);

}  // namespace checkrun

#endif
