// Quoting texts for debug forms: escapes, invisible characters and invalid UTF-8.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include <checkrun/checkrun.hpp>

#include "lib/text.hpp"
#include "lib/utf8.hpp"
#include "runner/base/printable.hpp"

namespace checkrun::detail {

// Builds the texts in which failure messages show strings, addresses, error codes, durations and
// numbers. Each function returns a fresh string and keeps no state between calls, so they can be
// called in any order. The quoting loop decodes one UTF-8 sequence at a time and picks an escape
// or the original bytes for it, while the float overloads share one template.
std::string quoted_text(std::string_view bytes) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Utf8Sequence decoded = decode_utf8(bytes.substr(i));
    if (!decoded.well_formed) {
      // One byte escaped; decoding goes on at the next byte.
      out += "\\x";
      // The cast keeps bytes from 0x80 up within 0 to 255 where char is signed.
      out += hex_text(static_cast<unsigned char>(bytes[i]), HexCase::Upper, 2);
      ++i;
      continue;
    }
    const char32_t c = decoded.code_point;
    switch (c) {
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      default:
        if (!is_printable(c)) {
          out += "\\u{";
          out += hex_text(static_cast<std::uint32_t>(c));
          out += "}";
        } else {
          out.append(bytes.substr(i, decoded.length));
        }
    }
    // Steps over the whole sequence, so its continuation bytes are not decoded again as invalid
    // ones.
    i += decoded.length;
  }
  out += "\"";
  return out;
}

std::string address_text(const void* address) {
  if (address == nullptr) return "nullptr";
  // Room for "0x", two hex digits per byte and the final NUL: 19 chars with 8-byte pointers.
  char text[2 + 2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(text, sizeof text, "0x%jx",
                static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

std::string error_code_text(const std::error_code& code) {
  return std::string(code.category().name()) + ":" + std::to_string(code.value()) + " (" +
         code.message() + ")";
}

std::string duration_text(std::string count, std::intmax_t num, std::intmax_t den) {
  struct Unit {
    std::intmax_t num, den;
    const char* suffix;
  };
  static constexpr Unit UNITS[] = {{1, 1'000'000'000, "ns"}, {1, 1'000'000, "us"},
                                   {1, 1'000, "ms"},         {1, 1, "s"},
                                   {60, 1, "min"},           {3600, 1, "h"}};
  for (const Unit& unit : UNITS) {
    // Only an exact ratio gets a suffix: 60/1 gives "5min", but 1/60 falls through to "5[1/60]s".
    if (unit.num == num && unit.den == den) return count + unit.suffix;
  }
  return count + "[" + std::to_string(num) + "/" + std::to_string(den) + "]s";
}

std::string decimal_text(long long value) { return std::to_string(value); }

std::string decimal_text(unsigned long long value) { return std::to_string(value); }

namespace {

template <class F>
std::string shortest_float_text(F value) {
  // Large enough for the longest shortest form of a long double.
  std::array<char, 64> buffer{};
  // to_chars writes no terminating NUL, so the text is bounded by `end`.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc{}) return "?";
  std::string out(buffer.data(), end);
  // Digits alone would read as an integer: "3" becomes "3.0", while "1e+300" and "inf" contain
  // letters and stay.
  if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
  return out;
}

}  // namespace

// Kept as float: widened to double, 0.1f would print as 0.10000000149011612.
std::string float_text(float value) { return shortest_float_text(value); }

std::string float_text(double value) { return shortest_float_text(value); }

std::string float_text(long double value) { return shortest_float_text(value); }

}  // namespace checkrun::detail
