// The landblock selection spec: one key, a rectangle of keys, or a list file of keys.
#ifndef SRC_BIN_SCENERY_BAKE_LANDBLOCK_HPP
#define SRC_BIN_SCENERY_BAKE_LANDBLOCK_HPP

#include <expected>
#include <string_view>
#include <vector>

#include "src/bin/scenery-bake/bake_error.hpp"
#include "src/bin/scenery-bake/hex.hpp"

namespace scenery {

/// Turns a selection spec into the ordered list of keys to bake.
///
/// The spec is trimmed of Unicode white space at both ends, then read as the first form that
/// applies:
///  - "@PATH": a list file. PATH is the rest exactly as written (not trimmed, maybe empty). The
///    file is read whole and must be UTF-8; lines end in LF or CRLF; blank lines and lines whose
///    first non-white character is "#" are skipped; every other line is one key read by
///    parse_hex_u32 and must fit 16 bits. Keys keep file order, duplicates stay.
///  - "LOW..HIGH" (split at the first ".."): every key of the rectangle, x-major ascending.
///  - otherwise one key, read by parse_hex_u32, that must fit 16 bits.
///
/// On failure: a BakeError with the messages of the selection spec (for example
/// "landblock list `{path}` line {n}" over the parse chain, or "read landblock list `{path}`"
/// over the OS error "{description} (os error {n})" or "stream did not contain valid UTF-8").
/// No partial list is returned. Reads the list file when given one; otherwise pure.
[[nodiscard]] std::expected<std::vector<LandblockKey>, BakeError> parse_landblock_spec(
    std::string_view spec);

}  // namespace scenery

#endif
