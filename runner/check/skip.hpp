// Skips decided while a check runs: what stops the check, and the skips its threads note.
#ifndef RUNNER_CHECK_SKIP_HPP
#define RUNNER_CHECK_SKIP_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <checkrun/checkrun.hpp>

namespace checkrun::detail {

/// Thrown by checkrun::skip to stop the check. A CheckFailure, so that every place that lets a
/// failed step through (the throw steps, the end of a thread the check started) lets a skip
/// through too; the runner's call of the check catches it first.
struct CheckSkipped : CheckFailure {
  std::string reason;
};

/// Notes that a thread check `id` started was skipped with `reason`; the first note is kept.
void note_check_skipped(std::uint64_t id, std::string_view reason);

/// The reason of a skip noted against check `id`, if any (and forgets it).
std::optional<std::string> take_noted_skip(std::uint64_t id);

}  // namespace checkrun::detail

#endif
