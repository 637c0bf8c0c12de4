// Reading one compiled terminfo description (the term(5) file format) into a TerminalEntry.
#ifndef RUNNER_TERMINAL_TERMINFO_READER_HPP
#define RUNNER_TERMINAL_TERMINFO_READER_HPP

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "runner/terminal/terminal_entry.hpp"

namespace checkrun {

/// Magic number of the format with 16-bit numbers (octal 0432).
inline constexpr std::uint16_t TERMINFO_MAGIC_16BIT = 0x11A;
/// Magic number of the format with 32-bit numbers (octal 01036).
inline constexpr std::uint16_t TERMINFO_MAGIC_32BIT = 0x21E;

/// Parses a compiled description. Pure; never reads files.
///
/// Layout, all integers little-endian: six 16-bit signed header fields (magic, names size,
/// boolean count, number count, string count, string table size); the names, NUL-terminated;
/// one byte per boolean; a pad byte when needed to reach an even offset; the numbers (16-bit
/// or 32-bit by magic); 16-bit string offsets; the string table. Anything after the string
/// table (such as the extended capabilities) is ignored.
///
/// Values: a boolean is present when its byte is 1. A number equal to -1 in its own width
/// (0xFFFF, or 0xFFFFFFFF with 32-bit numbers) is absent; every other number is kept as its
/// unsigned value. A string offset of 0xFFFF is absent, 0xFFFE gives an empty string.
///
/// Rejected, with a text saying why: a wrong magic; a header length below -1 (-1 counts as 0);
/// an empty names section, one not ending in NUL or not valid UTF-8; more booleans, numbers or
/// strings than the standard order holds; a file shorter than its sections; a string whose
/// offset has no NUL after it inside the string table.
std::expected<TerminalEntry, std::string> parse_terminfo(std::string_view bytes);

/// Which capabilities a reader keeps, by standard short name.
using CapabilityFilter = bool (*)(std::string_view name);

/// As parse_terminfo, accepting and rejecting exactly the same files, but keeping only the
/// booleans, numbers and strings that `keep` names. A reader that needs a handful of the several
/// hundred capabilities skips building the rest.
std::expected<TerminalEntry, std::string> parse_terminfo(std::string_view bytes,
                                                         CapabilityFilter keep);

}  // namespace checkrun

#endif
