// The terminfo search order and the two directory names a description can be filed under.
#include "runner/terminal/terminfo_search.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <system_error>

#include "lib/text.hpp"
#include "lib/utf8.hpp"

namespace checkrun {
namespace {

// Tried in this order after HOME/.terminfo, and only when TERMINFO_DIRS is unset.
constexpr std::array<std::string_view, 4> FIXED_DIRS = {
    "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"};

// A lookup error lands in `ec` and is dropped, so a path that cannot be examined does not end the
// search with an exception.
bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::vector<std::filesystem::path> terminfo_directories(const EnvLookup& env) {
  std::vector<std::filesystem::path> dirs;
  // A TERMINFO set to nothing adds an empty path, which find_terminfo_file skips because it does
  // not exist.
  if (const auto terminfo = env("TERMINFO")) dirs.emplace_back(*terminfo);
  if (const auto list = env("TERMINFO_DIRS")) {
    std::string_view rest = *list;
    // The last element is added before the loop ends, so "/a::/b" gives /a, the default and /b,
    // and "/a:" gives /a and the default.
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view element = rest.substr(0, colon);
      dirs.emplace_back(element.empty() ? DEFAULT_TERMINFO_DIR : element);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return dirs;
  }
  if (const auto home = env("HOME"); home && !home->empty()) {
    dirs.push_back(std::filesystem::path(*home) / ".terminfo");
  }
  for (const std::string_view dir : FIXED_DIRS) dirs.emplace_back(dir);
  return dirs;
}

bool is_searchable_terminal_name(std::string_view term) {
  return !term.empty() && term != "." && term != ".." && term.find('/') == std::string_view::npos;
}

std::optional<std::filesystem::path> find_terminfo_file(std::string_view term,
                                                        const EnvLookup& env) {
  // Must come first: decoding needs at least one byte, and joining a name that starts with "/"
  // would discard `dir`.
  if (!is_searchable_terminal_name(term)) return std::nullopt;
  // Filed under the first character, or under its code point in hexadecimal.
  const Utf8Sequence first_character = decode_utf8(term);
  // The length is in bytes, so a multi-byte character stays whole; "xterm" gives "x" here and "78"
  // below.
  const std::string_view first = term.substr(0, first_character.length);
  const std::string hex = hex_text(first_character.code_point);
  for (const auto& dir : terminfo_directories(env)) {
    if (!path_exists(dir)) continue;
    for (const std::string_view sub : {first, std::string_view(hex)}) {
      auto path = dir / sub / term;
      if (path_exists(path)) return path;
    }
  }
  return std::nullopt;
}

}  // namespace checkrun
