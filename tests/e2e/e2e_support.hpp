// Shared helpers of the end-to-end tests: starting the two programs with a clean environment.
#ifndef TESTS_E2E_E2E_SUPPORT_HPP
#define TESTS_E2E_E2E_SUPPORT_HPP

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/child_process.hpp"

namespace e2e {

/// Runs `path` with argv[0] = `name`, the given arguments, and an environment holding only PATH,
/// the caller's sanitizer options and `env` (so no TERM: reports are plain, and no setting of
/// the caller leaks in).
inline ChildResult run_program(const std::string& path, const std::string& name,
                               const std::vector<std::string>& args,
                               const std::vector<std::string>& env = {},
                               Stdout stdout_mode = Stdout::Pipe) {
  ChildSpec spec;
  spec.path = path;
  spec.args.push_back(name);
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env.push_back("PATH=/usr/bin:/bin");
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(variable))
      spec.env.push_back(std::string(variable) + "=" + value);
  }
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.stdout_mode = stdout_mode;
  return run_child(spec);
}

}  // namespace e2e

#endif
