// Text forms of check and run durations.
#include "runner/check/check_time.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>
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
  // The shortest round-trip digits come in scientific form ("d.ddde-XX"); they are then laid
  // out as a plain decimal, since readers of the reports do not expect an exponent.
  std::array<char, 64> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), seconds_of(d),
                                       std::chars_format::scientific);
  if (ec != std::errc{}) std::abort();
  const std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));

  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  bool negative = false;
  if (!mantissa.empty() && mantissa.front() == '-') {
    negative = true;
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  if (digits == "0") return "0";

  // The value is 0.DIGITS times ten to the (exponent + 1).
  std::string text = negative ? "-" : "";
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-point), '0');
    text += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    text += digits;
    text.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    text += digits.substr(0, static_cast<std::size_t>(point));
    text += '.';
    text += digits.substr(static_cast<std::size_t>(point));
  }
  return text;
}

}  // namespace checkrun
