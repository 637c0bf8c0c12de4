// Source positions for failure headers, taken from the caller at compile time.
#ifndef RUNNER_BASE_SOURCE_POS_HPP
#define RUNNER_BASE_SOURCE_POS_HPP

#include <cstdint>
#include <source_location>
#include <string_view>

namespace checkrun {

/// A source position as the failure header shows it: path:line:col.
struct SourcePos {
  std::string_view path;
  std::uint32_t line = 0;
  std::uint32_t col = 0;
};

/// The source root whose relative paths failure headers show, with a trailing "/". The build
/// defines CHECKRUN_SOURCE_ROOT; a program built without it shows paths as its compiler was
/// given them.
#ifdef CHECKRUN_SOURCE_ROOT
inline constexpr std::string_view SOURCE_ROOT = CHECKRUN_SOURCE_ROOT;
#else
inline constexpr std::string_view SOURCE_ROOT;
#endif

/// `file` relative to SOURCE_ROOT; unchanged when it lies elsewhere.
consteval std::string_view source_relative(std::string_view file) {
  if (!SOURCE_ROOT.empty() && file.starts_with(SOURCE_ROOT)) file.remove_prefix(SOURCE_ROOT.size());
  return file;
}

/// The position of the call: `fail_check(here(), "...")` names the line and column it stands at.
consteval SourcePos here(std::source_location loc = std::source_location::current()) {
  return SourcePos{source_relative(loc.file_name()), static_cast<std::uint32_t>(loc.line()),
                   static_cast<std::uint32_t>(loc.column())};
}

}  // namespace checkrun

#endif
