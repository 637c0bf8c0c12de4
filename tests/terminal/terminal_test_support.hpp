// Helpers for the terminal tests: temporary files, tic fixtures, a fake environment, commands.
#ifndef TESTS_TERMINAL_TERMINAL_TEST_SUPPORT_HPP
#define TESTS_TERMINAL_TERMINAL_TEST_SUPPORT_HPP

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "runner/base/environment.hpp"

namespace checkrun::terminal_test {

/// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Writes `bytes` to `path`, creating the parent directories.
void write_file(const std::filesystem::path& path, std::string_view bytes);

/// The whole file, or the empty string when it cannot be read.
std::string read_file(const std::filesystem::path& path);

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
