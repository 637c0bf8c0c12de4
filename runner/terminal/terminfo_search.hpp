// Where the compiled description of a terminal is looked for, in which order.
#ifndef RUNNER_TERMINAL_TERMINFO_SEARCH_HPP
#define RUNNER_TERMINAL_TERMINFO_SEARCH_HPP

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "runner/base/environment.hpp"

namespace checkrun {

/// The directory an empty element of TERMINFO_DIRS stands for.
inline constexpr std::string_view DEFAULT_TERMINFO_DIR = "/usr/share/terminfo";

/// Candidate directories in search order: TERMINFO when set; then, when TERMINFO_DIRS is set,
/// its ":"-separated elements (an empty one is DEFAULT_TERMINFO_DIR) and nothing else; when it
/// is not set, HOME/.terminfo (when HOME is set and not empty), /etc/terminfo, /lib/terminfo,
/// /usr/share/terminfo and /boot/system/data/terminfo. Does not touch the file system.
std::vector<std::filesystem::path> terminfo_directories(const EnvLookup& env);

/// True when `term` can name a description file: not empty, no "/", not "." or "..". Any other
/// value would reach paths outside the terminfo directories.
bool is_searchable_terminal_name(std::string_view term);

/// The entry file for `term`: for each candidate directory that exists, DIR/F/TERM and then
/// DIR/H/TERM, where F is the first character of TERM and H its code point in lower-case
/// hexadecimal; the first path that exists ends the search, whatever kind of file it is.
/// Absent when no such path exists or when the name is not searchable.
std::optional<std::filesystem::path> find_terminfo_file(std::string_view term,
                                                        const EnvLookup& env);

}  // namespace checkrun

#endif
