// The run the terminal e2e tests share: scenery-bake with colour asked for, one check, the
// environment given, the suite's duration masked.
#ifndef TESTS_E2E_COLOURED_RUN_HPP
#define TESTS_E2E_COLOURED_RUN_HPP

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace testsupport {

inline ChildResult coloured_run(const std::vector<std::string>& env) {
  static const std::vector<std::string> ARGS = {"--color", "always", "--exact",
                                                "tests::parse_hex_u32_rejects_decimal"};
  ChildResult r = run_program(E2E_SCENERY_BAKE_PATH, "scenery-bake", ARGS, env);
  r.out = normalise(r.out, {.times = true, .thread_ids = false, .positions_after = std::nullopt});
  return r;
}

}  // namespace testsupport

#endif
