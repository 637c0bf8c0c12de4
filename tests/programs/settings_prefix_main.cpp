// A program of checks with its own main that names its settings with a prefix of its own:
// PORTCHECK_CHECK_THREADS, PORTCHECK_BACKTRACE and the others.
#include <string>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>
#include <checkrun/entry.hpp>

namespace {

void passes() {}

void fails() { checkrun::check_eq(1 + 1, 3, checkrun::here()); }

checkrun::CheckDescriptor check(std::string name, checkrun::CheckFn entry) {
  checkrun::CheckDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.source_path = "tests/programs/settings_prefix_main.cpp";
  descriptor.entry = entry;
  return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
  // From the start, so that an argument that is not UTF-8 names the settings as the run would.
  constexpr checkrun::RunPresets PRESETS{.settings_prefix = "PORTCHECK"};
  checkrun::start_process(PRESETS);
  std::vector<checkrun::CheckDescriptor> checks;
  checks.push_back(check("prefix::fails", fails));
  checks.push_back(check("prefix::passes", passes));
  checkrun::run_main(checkrun::utf8_arguments(argc, argv),
                     checkrun::program_checks(std::move(checks)), PRESETS);
  return 0;
}
