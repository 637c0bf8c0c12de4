// Durations of one check and of a whole run, with their text forms.
#ifndef RUNNER_CHECK_CHECK_TIME_HPP
#define RUNNER_CHECK_CHECK_TIME_HPP

#include <chrono>
#include <string>

namespace checkrun {

/// The execution time of one check.
struct CheckTime {
  std::chrono::nanoseconds duration{};
  /// Seconds with three decimals and "s": "0.004s".
  std::string text() const;
  bool operator==(const CheckTime&) const = default;
};

/// The duration of a whole run.
struct SuiteTime {
  std::chrono::nanoseconds duration{};
  /// Seconds with two decimals and "s": "0.00s".
  std::string text() const;
  bool operator==(const SuiteTime&) const = default;
};

/// Seconds as a double (whole seconds plus nanoseconds / 1e9).
double seconds_of(std::chrono::nanoseconds d);

/// The shortest decimal text that reads back as the same double, never with an exponent,
/// without a fractional part when whole: 0.004123, 1.5, 2, 0.
std::string shortest_seconds(std::chrono::nanoseconds d);

}  // namespace checkrun

#endif
