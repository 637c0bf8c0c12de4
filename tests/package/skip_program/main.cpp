// A main of its own, with a hand-written check that skips beside the registered ones.
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace {

void skips_by_hand() { checkrun::skip("skipped by hand"); }

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  std::vector<checkrun::CheckDescriptor> checks(1);
  checks[0].name = "hand::skips";
  checks[0].entry = skips_by_hand;
  checkrun::run_main(checkrun::utf8_arguments(argc, argv),
                     checkrun::program_checks(std::move(checks)));
}
