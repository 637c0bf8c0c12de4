// Building a colour terminal from the environment, and the colour and reset sequences it forms.
#include "runner/terminal/color_terminal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>

#include "lib/utf8.hpp"
#include "runner/terminal/string_expander.hpp"
#include "runner/terminal/terminfo_reader.hpp"
#include "runner/terminal/terminfo_search.hpp"

namespace checkrun {
namespace {

// Every section of a compiled description has a 16-bit size, so the parts the reader looks at
// lie within the first 70 KiB; reading more would only fetch ignored trailing data.
constexpr std::size_t MAX_READ = 128 * 1024;

/// The file's first MAX_READ bytes; absent when it cannot be opened, is not a regular file
/// (a FIFO must not block the run) or a read fails.
std::optional<std::string> read_description(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // Sized by the file rather than by the limit: descriptions are a few KiB, and filling
    // 128 KiB first would cost more than the whole parse.
    std::string buffer;
    buffer.reserve(
        std::min(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0), MAX_READ));
    std::array<char, 4096> chunk;
    bool failed = false;
    while (buffer.size() < MAX_READ) {
      const ssize_t n = ::read(fd, chunk.data(), std::min(chunk.size(), MAX_READ - buffer.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (!failed) bytes = std::move(buffer);
  }
  ::close(fd);
  return bytes;
}

/// The description used under mintty when the database has none for TERM.
TerminalEntry mintty_entry() {
  TerminalEntry entry;
  entry.names = {"cygwin"};
  entry.numbers = {{"colors", 8}};
  entry.strings = {{"sgr0", "\x1b[0m"},
                   {"bold", "\x1b[1m"},
                   {"setaf", "\x1b[3%p1%dm"},
                   {"setab", "\x1b[4%p1%dm"}};
  return entry;
}

std::expected<std::optional<std::string>, IoError> expand(const std::string& capability,
                                                          std::span<const TerminfoValue> params) {
  auto expanded = expand_parameterized(capability, params);
  if (!expanded) return std::unexpected(IoError::invalid_data(std::move(expanded.error())));
  // Padding such as "$<2>" asks the output routine for a delay; it is not for the terminal.
  return remove_padding(*expanded);
}

// The capabilities this class reads: the colour count, the two colour setters and the resets.
bool used_capability(std::string_view name) {
  return name == "colors" || name == "setaf" || name == "setab" || name == "sgr0" ||
         name == "sgr" || name == "op";
}

}  // namespace

ColorTerminal::ColorTerminal(TerminalEntry entry) : entry_(std::move(entry)) {
  const bool has_colors = entry_.strings.contains("setaf") && entry_.strings.contains("setab");
  const auto colors = entry_.numbers.find("colors");
  colors_ = has_colors && colors != entry_.numbers.end() ? colors->second : 0;
}

std::optional<ColorTerminal> ColorTerminal::from_environment(const EnvLookup& env) {
  // The directories are bytes, used as they are; the terminal's name must be text.
  const auto term = env("TERM");
  if (!term || !is_valid_utf8(*term)) return std::nullopt;
  // A TERM that is empty or could leave the database ("/", ".", "..") finds no file, so it
  // takes the same way as a terminal the database does not hold, fallback included.
  if (const auto path = find_terminfo_file(*term, env)) {
    if (const auto bytes = read_description(*path)) {
      if (auto entry = parse_terminfo(*bytes, used_capability)) {
        return ColorTerminal(std::move(*entry));
      }
    }
  }
  if (env("MSYSCON") == "mintty.exe") return ColorTerminal(mintty_entry());
  return std::nullopt;
}

std::expected<std::optional<std::string>, IoError> ColorTerminal::foreground(
    std::uint32_t color) const {
  const auto setaf = entry_.strings.find("setaf");
  if (color >= colors_ || setaf == entry_.strings.end()) return std::nullopt;
  // Colour numbers are below the colour count, which in a 32-bit-number description can pass
  // the signed range of the parameter; such a colour is handed over with its bits unchanged.
  const TerminfoValue param = static_cast<std::int32_t>(color);
  return expand(setaf->second, std::span(&param, 1));
}

std::expected<std::optional<std::string>, IoError> ColorTerminal::reset() const {
  // Whichever of the three is used, it is expanded with no parameters: a description may
  // write its reset with constants, conditionals or variables ("\E[%{0}%dm"), and only the
  // expansion is meant for the terminal.
  for (const char* name : {"sgr0", "sgr", "op"}) {
    const auto found = entry_.strings.find(name);
    if (found != entry_.strings.end()) return expand(found->second, {});
  }
  return std::nullopt;
}

}  // namespace checkrun
