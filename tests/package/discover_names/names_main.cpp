// A check program with awkward check names: one fails, one is ignored, the others pass.
#include <string>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

// Checks whose names CTest must take as they stand.
namespace {

void passes() {}

// Its failure names this file relative to the project that found the installed package.
void fails() { checkrun::check_eq(1 + 1, 3); }

checkrun::CheckDescriptor check(std::string name, checkrun::CheckFn entry, bool ignore = false) {
  checkrun::CheckDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.ignore = ignore;
  descriptor.entry = entry;
  return descriptor;
}

// In ascending byte order of the names.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      check("odd::a;b", passes),
      check("odd::bracket]=]", passes),
      check("odd::bracket]]", passes),
      check("odd::dollar${x}", passes),
      check("odd::fails", fails),
      check("odd::ignored", passes, true),
      check("odd::quote\"back\\slash", passes),
      check("odd::space name: test", passes),
  };
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  checkrun::run_main(checkrun::utf8_arguments(argc, argv), registry());
  return 0;
}
