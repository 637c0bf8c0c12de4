// The runner at scale: the check runner over a synthetic registry of N trivial checks, N being
// the first argument; the remaining arguments go to the runner as its command line.
// `synthetic_runner retained` prints what one result retains until the run ends, in bytes: the
// tally's entry, and the JUnit writer's record besides (its own copy of the result).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/process_start.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/run/runner_main.hpp"

namespace {

constexpr const char* SOURCE_PATH = "bench/synthetic_runner.cpp";

void trivial() {}

std::string check_name(std::size_t i) {
  char name[64];
  std::snprintf(name, sizeof name, "synthetic::trivial_check_%06zu", i);
  return name;
}

std::vector<checkrun::CheckDescriptor> synthetic_registry(std::size_t count) {
  std::vector<checkrun::CheckDescriptor> checks;
  checks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    checkrun::CheckDescriptor d;
    d.name = check_name(i);
    d.source_path = SOURCE_PATH;
    d.start_line = d.end_line = 20;
    d.start_col = 6;
    d.end_col = 13;
    d.entry = &trivial;
    checks.push_back(std::move(d));
  }
  return checks;
}

// Heap bytes of a string's text with the allocator's 8-byte header, in 16-byte steps; short
// texts live inside the string object.
std::size_t heap_bytes(std::size_t length) {
  return length < 16 ? 0 : (length + 1 + 8 + 15) / 16 * 16;
}

void print_retained() {
  const std::size_t texts = heap_bytes(check_name(0).size()) + heap_bytes(std::strlen(SOURCE_PATH));
  const std::size_t tally = sizeof(checkrun::CompletedCheck) + texts;
  const std::size_t junit = sizeof(checkrun::CheckDescriptor) + sizeof(checkrun::CheckOutcome) +
                            sizeof(checkrun::CheckTime) + sizeof(std::string) + texts;
  std::printf("%zu %zu\n", tally, junit);
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  if (argc < 2) {
    std::fputs("usage: synthetic_runner N [runner options...] | synthetic_runner retained\n",
               stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "retained") == 0) {
    print_retained();
    return 0;
  }
  const auto count = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
  std::vector<const char*> rest{argv[0]};
  for (int i = 2; i < argc; ++i) rest.push_back(argv[i]);
  const std::vector<std::string> args =
      checkrun::utf8_arguments(static_cast<int>(rest.size()), rest.data());
  checkrun::run_main(args, synthetic_registry(count));
  return 0;
}
