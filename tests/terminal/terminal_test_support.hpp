// Helpers for the terminal tests: tic fixtures, a fake environment, commands.
#ifndef TESTS_TERMINAL_TERMINAL_TEST_SUPPORT_HPP
#define TESTS_TERMINAL_TERMINAL_TEST_SUPPORT_HPP

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "runner/base/environment.hpp"
#include "tests/support/temp_dir.hpp"

namespace checkrun::terminal_test {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

/// What a shell command wrote to standard output, and its exit status.
struct CommandResult {
  int status = -1;
  std::string output;
};

/// Runs `command` with /bin/sh and collects its standard output.
CommandResult run_command(const std::string& command);

/// Quotes `text` for the shell.
std::string shell_quote(std::string_view text);

/// Compiles tests/terminal/fixtures/<name>.ti into `dir` with `tic` (extra flags such as "-x"
/// in `flags`); returns tic's diagnostics when it fails, the empty string otherwise.
std::string compile_fixture(std::string_view name, const std::filesystem::path& dir,
                            std::string_view flags = "");

/// An environment holding exactly these variables.
EnvLookup fake_environment(std::map<std::string, std::string> variables);

}  // namespace checkrun::terminal_test

#endif
