// The `main` of a program of registered checks (checkrun::checkrun_main): the program links it
// and writes none of its own.
#include <string>
#include <utility>
#include <vector>

#include "runner/base/settings.hpp"
#include "runner/check/process_start.hpp"
#include "runner/check/registration.hpp"
#include "runner/run/runner_main.hpp"

int main(int argc, char** argv) {
  checkrun::start_process();
  // Failures before the run (a name found twice, an argument that is not UTF-8) name the
  // settings as the run will.
  checkrun::use_settings_prefix(checkrun::RunPresets{}.settings_prefix);
  std::vector<checkrun::CheckDescriptor> checks = checkrun::program_checks();
  const std::vector<std::string> args = checkrun::utf8_arguments(argc, argv);
  checkrun::run_main(args, std::move(checks));
  return 0;
}
