// Settings a program fixes for its runner.
#ifndef RUNNER_RUN_HARNESS_PRESETS_HPP
#define RUNNER_RUN_HARNESS_PRESETS_HPP

#include <chrono>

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

}  // namespace checkrun

#endif
