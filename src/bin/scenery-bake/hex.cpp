// Reading hexadecimal numbers, and trimming Unicode white space.
#include "src/bin/scenery-bake/hex.hpp"

#include <array>
#include <string>

#include "lib/text.hpp"

namespace scenery {

namespace {

// The UTF-8 encodings of the non-ASCII White_Space characters: U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000. U+FEFF (byte-order mark) is not one.
constexpr std::array<std::string_view, 19> WIDE_SPACES = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

using checkrun::is_ascii_space;

// Length of the white-space character that `text` starts with, 0 when none.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(text.front())) return 1;
  // Each table entry starts with 0xC2 or higher, so other bytes skip the search. The cast is
  // needed because char may be signed, which would make such bytes negative.
  if (static_cast<unsigned char>(text.front()) < 0xC2) return 0;
  for (std::string_view space : WIDE_SPACES)
    if (text.starts_with(space)) return space.size();
  return 0;
}

// Length of the white-space character that `text` ends with, 0 when none.
std::size_t trailing_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(text.back())) return 1;
  // The entries end in continuation bytes, which are 0x80 or higher, so an ASCII last byte cannot
  // match.
  if (static_cast<unsigned char>(text.back()) < 0x80) return 0;
  // Each entry begins with a lead byte, so in well-formed text a match cannot start in the middle
  // of another character.
  for (std::string_view space : WIDE_SPACES)
    if (text.ends_with(space)) return space.size();
  return 0;
}

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view EMPTY_TEXT = "cannot parse integer from empty string";
constexpr std::string_view INVALID_DIGIT_TEXT = "invalid digit found in string";
constexpr std::string_view TOO_LARGE_TEXT = "number too large to fit in target type";

// Quotes the trimmed text with its prefix still on: " 0xGG " is reported as `0xGG`.
BakeError hex_error(std::string_view trimmed, std::string_view cause) {
  std::string context = "parse hex u32 `";
  context.append(trimmed);
  context += '`';
  return BakeError::wrap(std::move(context), std::string{cause});
}

}  // namespace

namespace detail {

// Each pass drops one whole character until the length comes back as 0. The result is a view into
// the caller's bytes and must not outlive them.
std::string_view trim_unicode_space(std::string_view text) {
  while (std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
  return text;
}

}  // namespace detail

std::expected<std::uint32_t, BakeError> parse_hex_u32(std::string_view text) {
  const std::string_view trimmed = detail::trim_unicode_space(text);
  // Two separate passes: "0x0X1F" leaves "1F", but "0X0x1F" leaves "0x1F", whose x then fails as a
  // digit.
  std::string_view rest = trimmed;
  while (rest.starts_with("0x")) rest.remove_prefix(2);
  while (rest.starts_with("0X")) rest.remove_prefix(2);

  if (rest.empty()) return std::unexpected(hex_error(trimmed, EMPTY_TEXT));
  // Must come before the plus is removed, or a lone "+" would leave no digits and return 0.
  if (rest == "+" || rest == "-") return std::unexpected(hex_error(trimmed, INVALID_DIGIT_TEXT));
  if (rest.front() == '+') rest.remove_prefix(1);

  std::uint32_t value = 0;
  for (char c : rest) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::unexpected(hex_error(trimmed, INVALID_DIGIT_TEXT));
    // 0x0FFFFFFF is the largest value that can shift by four bits without loss. For "100000000"
    // the value is 0x10000000 after eight digits, so the ninth fails; leading zeros keep it at 0.
    if (value > 0x0FFFFFFFu) return std::unexpected(hex_error(trimmed, TOO_LARGE_TEXT));
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace scenery
