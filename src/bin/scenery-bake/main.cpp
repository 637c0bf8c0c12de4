// The self-check executable: start the process, then hand the arguments and checks to the runner.
#include <string>
#include <vector>

#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"
#include "src/bin/scenery-bake/registry.hpp"

int main(int argc, char** argv) {
  checkrun::start_process();
  const std::vector<std::string> args = checkrun::utf8_arguments(argc, argv);
  // scenery-bake reads SCENERY_ settings, and its json and junit formats are behind the
  // development gate.
  checkrun::run_main(args, scenery::registry_descriptors(),
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  return 0;
}
