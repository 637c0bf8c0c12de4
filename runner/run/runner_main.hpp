// The runner main routine: parse, select, list or run, report, and end the process.
#ifndef RUNNER_RUN_RUNNER_MAIN_HPP
#define RUNNER_RUN_RUNNER_MAIN_HPP

#include <chrono>
#include <string>
#include <vector>

#include "runner/check/check_descriptor.hpp"

namespace checkrun {

/// Settings a program fixes for its runner; the scenery-bake entry passes the defaults.
struct HarnessPresets {
  /// How long a check runs before the long-running warning (test programs shorten it).
  std::chrono::nanoseconds long_running_period = std::chrono::seconds(60);
  /// Test hook, never set by scenery-bake: when not 0, every worker thread creation is refused
  /// with this errno value (EAGAIN makes checks run on the main thread; any other value stops
  /// the runner).
  int refuse_thread_creation = 0;
};

/// Runs the checks as the arguments say. Returns only when the process is to end with status 0;
/// every other ending exits the process with status 101 itself.
void run_main(const std::vector<std::string>& args, std::vector<CheckDescriptor> checks,
              const HarnessPresets& presets = {});

}  // namespace checkrun

#endif
