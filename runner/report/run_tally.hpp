// The state of one console run that the report writers read: counts, lists and times.
#ifndef RUNNER_REPORT_RUN_TALLY_HPP
#define RUNNER_REPORT_RUN_TALLY_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/check/check_descriptor.hpp"
#include "runner/check/check_outcome.hpp"
#include "runner/check/check_time.hpp"

namespace checkrun {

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
  std::vector<CheckWithOutput> failures;  ///< Failed and FailedWithMessage (with its "note: " suffix)
  std::vector<CheckWithOutput> successes;
  std::vector<CheckWithOutput> ignored_list;
  std::vector<CheckWithOutput> time_failures;
  bool show_output = false;
};

/// Counters of the list mode.
struct ListCounts {
  std::uint64_t checks = 0;
  std::uint64_t ignored = 0;
  bool operator==(const ListCounts&) const = default;
};

}  // namespace checkrun

#endif
