// What a finished check amounts to and what a worker hands back.
#ifndef RUNNER_CHECK_CHECK_OUTCOME_HPP
#define RUNNER_CHECK_CHECK_OUTCOME_HPP

#include <checkrun/checkrun.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "runner/check/check_time.hpp"

namespace checkrun {

struct CheckOutcome {
  enum class Kind { Passed, Failed, FailedWithMessage, Ignored, TimeLimitExceeded };
  Kind kind = Kind::Passed;
  std::string message;  ///< for FailedWithMessage

  bool is_failure() const {
    return kind == Kind::Failed || kind == Kind::FailedWithMessage ||
           kind == Kind::TimeLimitExceeded;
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

}  // namespace checkrun

#endif
