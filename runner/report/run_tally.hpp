// The state of one console run that the report writers read: counts, results and times.
#ifndef RUNNER_REPORT_RUN_TALLY_HPP
#define RUNNER_REPORT_RUN_TALLY_HPP

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/check_outcome.hpp"
#include "runner/check/check_time.hpp"

namespace checkrun {

/// The state of one console run, owned by the main thread; writers only read it.
struct RunTally {
  std::uint64_t total = 0;
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;
  std::uint64_t ignored = 0;
  std::uint64_t filtered_out = 0;
  std::uint64_t measured = 0;
  std::optional<SuiteTime> suite_time;
  /// Every handled result, in the order handled (the order of completion), with the bytes its
  /// check captured as they came.
  std::vector<CompletedCheck> results;

  /// Counts one handled result: the counter of its outcome, and the result itself kept last in
  /// `results`.
  void count(CompletedCheck&& result) {
    switch (result.outcome.kind) {
      case CheckOutcome::Kind::Passed: ++passed; break;
      case CheckOutcome::Kind::Ignored: ++ignored; break;
      case CheckOutcome::Kind::Failed:
      case CheckOutcome::Kind::FailedWithMessage:
      case CheckOutcome::Kind::TimeLimitExceeded: ++failed; break;
    }
    results.push_back(std::move(result));
  }

  /// The handled results of one outcome kind (or two), in the order handled.
  std::vector<const CompletedCheck*> results_of(
      CheckOutcome::Kind kind, std::optional<CheckOutcome::Kind> or_kind = {}) const {
    std::vector<const CompletedCheck*> found;
    for (const CompletedCheck& result : results) {
      if (result.outcome.kind == kind || result.outcome.kind == or_kind) found.push_back(&result);
    }
    return found;
  }
};

/// Counters of the list mode.
struct ListCounts {
  std::uint64_t checks = 0;
  std::uint64_t ignored = 0;
  bool operator==(const ListCounts&) const = default;
};

}  // namespace checkrun

#endif
