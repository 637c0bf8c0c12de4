// What a finished check amounts to, what a worker hands back, and the tally of a run.
#ifndef RUNNER_OUTCOME_HPP
#define RUNNER_OUTCOME_HPP

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/check_descriptor.hpp"
#include "runner/check_time.hpp"

namespace checkrun {

struct CheckOutcome {
  enum class Kind { Passed, Failed, FailedWithMessage, Ignored, BenchSamples, TimeLimitExceeded };
  Kind kind = Kind::Passed;
  std::string message;  ///< for FailedWithMessage (and the bench summary text)

  bool is_failure() const {
    return kind == Kind::Failed || kind == Kind::FailedWithMessage || kind == Kind::TimeLimitExceeded;
  }
  bool operator==(const CheckOutcome&) const = default;
};

/// What a worker hands back for one check, exactly once.
struct CompletedCheck {
  std::uint64_t id = 0;
  CheckDescriptor descriptor;
  CheckOutcome outcome;
  std::optional<CheckTime> time;
  std::string captured;  ///< raw bytes the check printed while capture was on
};

/// A descriptor with the bytes it captured, as kept in the tally lists.
using CheckWithOutput = std::pair<CheckDescriptor, std::string>;

/// The state of one console run, owned by the main thread; writers only read it.
struct RunTally {
  std::uint64_t total = 0;
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;
  std::uint64_t ignored = 0;
  std::uint64_t filtered_out = 0;
  std::uint64_t measured = 0;
  std::optional<SuiteTime> suite_time;
  std::map<std::string, std::pair<double, double>> metrics;
  std::vector<CheckWithOutput> failures;  ///< Failed and FailedWithMessage (with its "note: " suffix)
  std::vector<CheckWithOutput> successes;
  std::vector<CheckWithOutput> ignored_list;
  std::vector<CheckWithOutput> time_failures;
  bool show_output = false;
  bool abort_mode = false;
};

/// Counters of the list mode.
struct ListCounts {
  std::uint64_t checks = 0;
  std::uint64_t benchmarks = 0;
  std::uint64_t ignored = 0;
  bool operator==(const ListCounts&) const = default;
};

}  // namespace checkrun

#endif
