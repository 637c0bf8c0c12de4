// Durations of one check and of a whole run, with their text forms, and the time limits of a
// check.
#ifndef RUNNER_CHECK_CHECK_TIME_HPP
#define RUNNER_CHECK_CHECK_TIME_HPP

#include <chrono>
#include <string>

#include <checkrun/checkrun.hpp>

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

/// Warn and critical durations of one check kind; warn <= critical.
struct TimeLimits {
  std::chrono::nanoseconds warn{};
  std::chrono::nanoseconds critical{};
  bool operator==(const TimeLimits&) const = default;
};

/// Present when --report-time or --ensure-time is in force.
struct TimeOptions {
  bool ensure = false;
  TimeLimits unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  TimeLimits integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeLimits documentation{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};

  bool operator==(const TimeOptions&) const = default;
};

/// The limits of a kind; the unknown kind always has 60 s and 120 s. The classification of a
/// check's outcome (--ensure-time) and the colour of its time in the pretty report both go by
/// them.
TimeLimits limits_for(const TimeOptions& options, CheckKind kind);

}  // namespace checkrun

#endif
