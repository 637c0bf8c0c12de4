// The runner at scale: the check runner over a synthetic registry of N trivial checks, N being
// the first argument; the remaining arguments go to the runner as its command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/check_descriptor.hpp"
#include "runner/process_start.hpp"
#include "runner/runner_main.hpp"

namespace {

void trivial() {}

std::vector<checkrun::CheckDescriptor> synthetic_registry(std::size_t count) {
  std::vector<checkrun::CheckDescriptor> checks;
  checks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "synthetic::trivial_check_%06zu", i);
    checkrun::CheckDescriptor d;
    d.name = name;
    d.source_path = "bench/synthetic_runner.cpp";
    d.start_line = d.end_line = 14;
    d.start_col = 6;
    d.end_col = 13;
    d.entry = &trivial;
    checks.push_back(std::move(d));
  }
  return checks;
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  if (argc < 2) {
    std::fputs("usage: synthetic_runner N [runner options...]\n", stderr);
    return 2;
  }
  const auto count = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
  std::vector<const char*> rest{argv[0]};
  for (int i = 2; i < argc; ++i) rest.push_back(argv[i]);
  const std::vector<std::string> args =
      checkrun::utf8_arguments(static_cast<int>(rest.size()), rest.data());
  checkrun::run_main(args, synthetic_registry(count));
  return 0;
}
