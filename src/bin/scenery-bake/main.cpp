// The self-check executable: start the process, then hand the arguments and checks to the runner.
#include <string>
#include <vector>

#include <checkrun/entry.hpp>

#include "src/bin/scenery-bake/registry.hpp"

int main(int argc, char** argv) {
  // scenery-bake reads SCENERY_ settings, from the first failure on, and its json and junit
  // formats are behind the development gate.
  constexpr checkrun::RunPresets PRESETS{.settings_prefix = "SCENERY", .gated_formats = true};
  checkrun::start_process(PRESETS);
  const std::vector<std::string> args = checkrun::utf8_arguments(argc, argv);
  checkrun::run_main(args, scenery::registry_descriptors(), PRESETS);
  return 0;
}
