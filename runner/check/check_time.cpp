// Text forms of check and run durations.
#include "runner/check/check_time.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace checkrun {

namespace {

constexpr std::int64_t NANOS_PER_SECOND = 1'000'000'000;

// Fixed decimals, rounded from the exact binary value as printf's %.Nf does, locale-free.
std::string fixed_seconds(std::chrono::nanoseconds d, int decimals) {
  std::array<char, 64> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), seconds_of(d),
                                       std::chars_format::fixed, decimals);
  if (ec != std::errc{}) std::abort();  // 64 bytes hold any duration's seconds
  std::string text(buf.data(), end);
  text.push_back('s');
  return text;
}

}  // namespace

std::string CheckTime::text() const { return fixed_seconds(duration, 3); }

std::string SuiteTime::text() const { return fixed_seconds(duration, 2); }

double seconds_of(std::chrono::nanoseconds d) {
  // Whole seconds and the nanoseconds beyond them are converted separately, so a long
  // duration keeps its sub-second part as well as a double can hold it.
  std::int64_t secs = d.count() / NANOS_PER_SECOND;
  std::int64_t nanos = d.count() % NANOS_PER_SECOND;
  if (nanos < 0) {
    secs -= 1;
    nanos += NANOS_PER_SECOND;
  }
  return static_cast<double>(secs) + static_cast<double>(nanos) / 1e9;
}

std::string shortest_seconds(std::chrono::nanoseconds d) {
  // Fixed notation without a precision gives the shortest digits that read back as the same
  // double, laid out without an exponent, since readers of the reports do not expect one.
  std::array<char, 64> buf{};
  const auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), seconds_of(d), std::chars_format::fixed);
  if (ec != std::errc{}) std::abort();  // 64 bytes hold any duration's seconds
  return std::string(buf.data(), end);
}

TimeLimits limits_for(const TimeOptions& options, CheckKind kind) {
  switch (kind) {
    case CheckKind::Unit: return options.unit;
    case CheckKind::Integration: return options.integration;
    case CheckKind::Documentation: return options.documentation;
    case CheckKind::Unknown: break;
  }
  return TimeLimits{std::chrono::seconds(60), std::chrono::seconds(120)};
}

}  // namespace checkrun
