// The runner main routine: parse, select, list or run, report, and end the process.
#ifndef RUNNER_RUN_RUNNER_MAIN_HPP
#define RUNNER_RUN_RUNNER_MAIN_HPP

#include <string>
#include <vector>

#include "runner/check/check_descriptor.hpp"
#include "runner/run/harness_presets.hpp"

namespace checkrun {

/// Runs the checks as the arguments say. Returns only when the process is to end with status 0;
/// every other ending exits the process with status 101 itself.
void run_main(const std::vector<std::string>& args, std::vector<CheckDescriptor> checks,
              const HarnessPresets& presets = {});

}  // namespace checkrun

#endif
