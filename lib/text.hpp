// Small text helpers: hexadecimal and decimal numbers, trimming and splitting.
#ifndef LIB_TEXT_HPP
#define LIB_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace checkrun {

enum class HexCase { Lower, Upper };

/// `value` in hexadecimal digits without a prefix, zero-padded to at least `min_width` digits:
/// hex_text(0xAF) is "af", hex_text(0xAF, HexCase::Upper, 4) is "00AF".
std::string hex_text(std::uint64_t value, HexCase letters = HexCase::Lower,
                     std::size_t min_width = 1);

/// Reads an optional "+" and then one or more ASCII digits, nothing else, up to 2^64 - 1. The
/// first fault from the left decides the error text: a character that is not a digit (a lone
/// sign and a "-" included) gives "invalid digit found in string", a digit that overflows
/// "number too large to fit in target type", and an empty text "cannot parse integer from
/// empty string".
std::expected<std::uint64_t, std::string> parse_decimal_u64(std::string_view text);

/// True for the ASCII white space characters: space, \t, \n, \v, \f and \r.
constexpr bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// `text` without ASCII white space at either end.
std::string_view trim(std::string_view text);

/// The words of `text`: the runs between ASCII white space, as reading strings from a stream
/// gives them. A text of only white space has none.
std::vector<std::string_view> split_words(std::string_view text);

/// The pieces of `text` between the separators: one more than there are separators, so an
/// empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator);

}  // namespace checkrun

#endif
