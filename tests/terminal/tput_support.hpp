// Running the system's tput, the reference for the bytes a terminal description expands to.
#ifndef TESTS_TERMINAL_TPUT_SUPPORT_HPP
#define TESTS_TERMINAL_TPUT_SUPPORT_HPP

#include <optional>
#include <string>
#include <vector>

namespace checkrun::terminal_test {

/// What tput wrote to standard output, and its exit status (-1 when a signal ended it).
struct TputResult {
  int status = -1;
  std::string bytes;
};

/// The full path of `tput`, found on PATH once; absent when it is not installed.
const std::optional<std::string>& tput_path();

/// Runs `tput -T term args...` with the database directories `terminfo_dirs` (TERMINFO_DIRS;
/// TERMINFO and HOME are removed, so nothing else is searched).
TputResult run_tput(const std::string& term, const std::vector<std::string>& args,
                    const std::string& terminfo_dirs);

}  // namespace checkrun::terminal_test

#endif
