// What a finished check amounts to and what a worker hands back.
#ifndef RUNNER_CHECK_CHECK_OUTCOME_HPP
#define RUNNER_CHECK_CHECK_OUTCOME_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <checkrun/checkrun.hpp>

#include "runner/check/check_time.hpp"

namespace checkrun {

struct CheckOutcome {
  enum class Kind {
    Passed,             ///< returned (or, for a should-fail check, failed as it should)
    Failed,             ///< a step failed or the check threw
    FailedWithMessage,  ///< failed for a reason the runner names in `message` (a should-fail
                        ///< check that returned, a failure after success, a crash)
    Ignored,            ///< not run: an ignored check, or any check of a --bench run; or
                        ///< skipped while it ran (checkrun::skip), its reason in `message`
    TimeLimitExceeded,  ///< passed, but ran past its critical time under --ensure-time
  };
  Kind kind = Kind::Passed;
  std::string message;  ///< for FailedWithMessage; for Ignored, a skip's reason (empty: none)

  bool is_failure() const {
    return kind == Kind::Failed || kind == Kind::FailedWithMessage ||
           kind == Kind::TimeLimitExceeded;
  }
  bool operator==(const CheckOutcome&) const = default;
};

/// The reason an ignored check is reported with: the reason of its skip while it ran, else its
/// descriptor's ignore message; none for other outcomes.
inline std::optional<std::string_view> ignore_reason(const CheckDescriptor& check,
                                                     const CheckOutcome& outcome) {
  if (outcome.kind != CheckOutcome::Kind::Ignored) return std::nullopt;
  if (!outcome.message.empty()) return outcome.message;
  if (check.ignore_message) return *check.ignore_message;
  return std::nullopt;
}

/// What a worker hands back for one check, exactly once.
struct CompletedCheck {
  std::uint64_t id = 0;
  /// The check; the run keeps it, unmoved, for as long as it keeps its results.
  const CheckDescriptor* descriptor = nullptr;
  CheckOutcome outcome;
  std::optional<CheckTime> time;
  std::string captured;  ///< raw bytes the check printed while capture was on
};

}  // namespace checkrun

#endif
