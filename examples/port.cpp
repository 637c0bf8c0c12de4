// An example of checks: a small function and two checks of it. The checks are named after this
// file, "port::...".
#include <charconv>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include <checkrun/checkrun.hpp>

namespace {

/// A TCP port from decimal text: 1 to 65535.
std::expected<unsigned, std::string> parse_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::unexpected("invalid port `" + std::string(text) + "`");
  return value;
}

}  // namespace

CHECKRUN_CHECK(parse_port_accepts_decimal) {
  CHECKRUN_EQ(checkrun::check_value(parse_port("8080")), 8080);
  CHECKRUN_EQ(checkrun::check_value(parse_port("65535")), 65535);
}

CHECKRUN_CHECK(parse_port_rejects_zero_and_overflow) {
  CHECKRUN_EQ(parse_port("0").error(), "invalid port `0`");
  CHECKRUN_EQ(parse_port("65536").error(), "invalid port `65536`");
  CHECKRUN_TRUE(!parse_port("80a").has_value());
}
