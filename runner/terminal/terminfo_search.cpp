// The terminfo search order and the two directory names a description can be filed under.
#include "runner/terminal/terminfo_search.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <system_error>

namespace checkrun {
namespace {

constexpr std::array<std::string_view, 4> FIXED_DIRS = {
    "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"};

/// The first UTF-8 character of `text` (valid UTF-8, not empty) and its code point.
std::pair<std::string_view, std::uint32_t> first_character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  std::uint32_t code = lead;
  if (lead >= 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  }
  length = std::min(length, text.size());
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  return {text.substr(0, length), code};
}

std::string lower_hex(std::uint32_t value) {
  constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), DIGITS[value % 16]);
    value /= 16;
  } while (value != 0);
  return out;
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::vector<std::filesystem::path> terminfo_directories(const EnvLookup& env) {
  std::vector<std::filesystem::path> dirs;
  if (const auto terminfo = env("TERMINFO")) dirs.emplace_back(*terminfo);
  if (const auto list = env("TERMINFO_DIRS")) {
    std::string_view rest = *list;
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
  if (!is_searchable_terminal_name(term)) return std::nullopt;
  const auto [first, code] = first_character(term);
  const std::string hex = lower_hex(code);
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
