// Hexadecimal numbers as users write them, and the 16-bit landblock key.
#ifndef SRC_BIN_SCENERY_BAKE_HEX_HPP
#define SRC_BIN_SCENERY_BAKE_HEX_HPP

#include <cstdint>
#include <expected>
#include <string_view>

#include "src/bin/scenery-bake/bake_error.hpp"

namespace scenery {

/// One landblock of the world grid: high byte x index, low byte y index (0xA9B4 is x 0xA9,
/// y 0xB4). Keys are plain 16-bit numbers; lists of keys keep their order.
using LandblockKey = std::uint16_t;

/// Reads a 32-bit unsigned number written in hexadecimal.
///
/// Grammar, applied in this order:
///  1. White space (every Unicode White_Space character, UTF-8 encoded) is removed from both
///     ends; the result is the trimmed text that error messages quote. U+FEFF is not white space.
///  2. "0x" is removed from the start as often as it occurs there in a row, then "0X" likewise
///     (the lower-case pass is not repeated). Nothing is trimmed after that.
///  3. The rest is read as hex digits (0-9, a-f, A-F, any number of leading zeros), after one
///     optional leading "+"; a lone sign or a "-" is an invalid digit. Reading goes left to
///     right, and the first character that is not a digit, or whose digit would push the value
///     past 0xFFFFFFFF, decides the failure.
/// Decimal is never recognised: "12345" is 0x12345.
///
/// On failure: a BakeError "parse hex u32 `{trimmed}`" with one cause, which is one of
/// "cannot parse integer from empty string", "invalid digit found in string" or
/// "number too large to fit in target type". Pure and thread-safe.
[[nodiscard]] std::expected<std::uint32_t, BakeError> parse_hex_u32(std::string_view text);

namespace detail {

/// `text` without Unicode White_Space at either end (UTF-8; invalid sequences are not space).
std::string_view trim_unicode_space(std::string_view text);

}  // namespace detail

}  // namespace scenery

#endif
