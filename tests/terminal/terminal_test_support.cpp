// Fixture compilation and commands for the terminal tests.
#include "tests/terminal/terminal_test_support.hpp"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace checkrun::terminal_test {

// Runs shell commands and collects what they print, compiles terminal descriptions with tic on top
// of that, and answers environment lookups from a map instead of the process environment.
CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // Waits for the command to end; the output is read to its end first, so the command cannot stall
  // on a full pipe.
  const int status = ::pclose(pipe);
  // An exit code is passed on as it is; a command ended by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, escaped and reopened:
      // a'b becomes 'a'\''b'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string compile_fixture(std::string_view name, const std::filesystem::path& dir,
                            std::string_view flags) {
  const std::filesystem::path source = std::filesystem::path(SCENERY_SOURCE_DIR) /
                                       "tests/terminal/fixtures" / (std::string(name) + ".ti");
  // The flags stay unquoted so that the shell can split them; 2>&1 brings tic's messages into the
  // output.
  const CommandResult r =
      run_command("tic " + std::string(flags) + " -o " + shell_quote(dir.string()) + " " +
                  shell_quote(source.string()) + " 2>&1");
  if (r.status == 0) return "";
  return "tic failed (status " + std::to_string(r.status) + "): " + r.output;
}

EnvLookup fake_environment(std::map<std::string, std::string> variables) {
  // The lookup owns the map, so it can outlive the caller's variables.
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace checkrun::terminal_test
