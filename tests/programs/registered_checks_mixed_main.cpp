// A program with a main and a hand-written registry of its own, mixed with registered checks.
#include <string>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

// The hand-written checks, which the registered ones join.
namespace {

void hand_written() { checkrun::check_eq(1, 2, checkrun::SourcePos{"by/hand.cpp", 3, 5}); }

checkrun::CheckDescriptor check(std::string name) {
  checkrun::CheckDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.source_path = "by/hand.cpp";
  descriptor.entry = hand_written;
  return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  // Out of order on purpose: program_checks sorts them in among the registered ones.
  std::vector<checkrun::CheckDescriptor> hand = {check("named::module::middle"), check("a::first")};
  std::vector<checkrun::CheckDescriptor> checks = checkrun::program_checks(std::move(hand));
  checkrun::run_main(checkrun::utf8_arguments(argc, argv), std::move(checks));
  return 0;
}
