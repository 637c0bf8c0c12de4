// The `main` of a program of registered checks (checkrun::checkrun_main): the program links it
// and writes none of its own.
#include <string>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

int main(int argc, char** argv) {
  // The default presets: failures before the run (a name found twice, an argument that is not
  // UTF-8) name the settings under the runner's own prefix, as the run will.
  checkrun::start_process();
  std::vector<checkrun::CheckDescriptor> checks = checkrun::program_checks();
  const std::vector<std::string> args = checkrun::utf8_arguments(argc, argv);
  checkrun::run_main(args, std::move(checks));
  return 0;
}
