// Small text helpers.
#include "lib/text.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace checkrun {

// Formats and reads unsigned numbers and cuts text into pieces, keeping no state between calls.
// Trimming and splitting copy no characters: their results are views into the caller's text, which
// must outlive them. hex_text starts its output with the missing zeros and raises the digits to
// upper case one by one, because to_chars writes lower case.
std::string hex_text(std::uint64_t value, HexCase letters, std::size_t min_width) {
  // Sixteen digits hold any 64-bit value, so to_chars cannot run out of room.
  std::array<char, 16> digits;
  const char* const end =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
  const auto count = static_cast<std::size_t>(end - digits.data());
  std::string out;
  if (count < min_width) out.assign(min_width - count, '0');
  for (const char* p = digits.data(); p != end; ++p) {
    out.push_back(letters == HexCase::Upper && *p >= 'a' ? static_cast<char>(*p - 'a' + 'A') : *p);
  }
  return out;
}

std::expected<std::uint64_t, std::string> parse_decimal_u64(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::unexpected("invalid digit found in string");
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::unexpected("invalid digit found in string");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. After
    // 1844674407370955161 the limit still admits a 5, but for a 6 it drops to 1844674407370955160
    // and the number is refused.
    if (value > (MAX - digit) / 10)
      return std::unexpected("number too large to fit in target type");
    value = value * 10 + digit;
  }
  return value;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    // White space at the end of the text leaves `i` equal to `start`, which is no word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

}  // namespace checkrun
