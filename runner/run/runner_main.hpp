// The runner main routine: parse, select, list or run, report, and end the process.
#ifndef RUNNER_RUN_RUNNER_MAIN_HPP
#define RUNNER_RUN_RUNNER_MAIN_HPP

#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/run/harness_presets.hpp"

namespace checkrun {

/// run_main with the hooks a test program fixes for its runner (the public run_main passes the
/// defaults).
void run_main(const std::vector<std::string>& args, std::vector<CheckDescriptor> checks,
              const HarnessPresets& hooks, const RunPresets& presets = {});

}  // namespace checkrun

#endif
