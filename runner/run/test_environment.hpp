// The environment a build system's test runner gives a test program: shards, a JUnit file, a
// premature-exit marker and a filter. Each acts only when its variable is set; nothing changes
// for any other run.
#ifndef RUNNER_RUN_TEST_ENVIRONMENT_HPP
#define RUNNER_RUN_TEST_ENVIRONMENT_HPP

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/base/environment.hpp"

namespace checkrun {

/// This process's shard of the selected checks: those whose position modulo `total` is `index`.
struct Shard {
  std::size_t total = 1;
  std::size_t index = 0;
};

/// What the build system's variables ask of a run.
struct TestEnvironment {
  /// TEST_TOTAL_SHARDS and TEST_SHARD_INDEX, when both are set.
  std::optional<Shard> shard;
  /// TEST_SHARD_STATUS_FILE: touched to say that the program knows about shards.
  std::optional<std::string> shard_status_file;
  /// XML_OUTPUT_FILE: where the run's JUnit document goes as well.
  std::optional<std::string> junit_file;
  /// TEST_PREMATURE_EXIT_FILE: created at the start of a run, removed when it ends normally.
  std::optional<std::string> premature_exit_file;
  /// TESTBRIDGE_TEST_ONLY: one more filter.
  std::optional<std::string> filter;
};

/// Reads the variables through `lookup` (an empty value counts as unset). An error, the message
/// for standard error after "error: ", when a shard variable is not a decimal number or the
/// index is not below the total.
std::expected<TestEnvironment, std::string> read_test_environment(const EnvLookup& lookup);

/// The checks of `shard` out of `selected`, in their order.
std::vector<CheckDescriptor> shard_of(std::vector<CheckDescriptor> selected, const Shard& shard);

/// Creates the file at `path`, or truncates it when it is there, and closes it; true when that
/// worked.
bool touch_file(const std::string& path);

}  // namespace checkrun

#endif
