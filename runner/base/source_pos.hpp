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

/// The source root whose relative paths failure headers show, with a trailing "/"; empty when
/// the build does not define CHECKRUN_SOURCE_ROOT, and paths then show as the compiler was given
/// them. This build defines it for everything linking checkrun_base; a program built against the
/// installed package gets its own project's source directory from the package.
///
/// Only ever evaluated at compile time, in the translation unit that asks for a position: the
/// installed library's objects and a program's objects see different roots, and no compiled
/// code may carry either of them.
consteval std::string_view source_root() {
#ifdef CHECKRUN_SOURCE_ROOT
  return CHECKRUN_SOURCE_ROOT;
#else
  return {};
#endif
}

/// `file` relative to the source root; unchanged when it lies elsewhere.
consteval std::string_view source_relative(std::string_view file) {
  const std::string_view root = source_root();
  if (!root.empty() && file.starts_with(root)) file.remove_prefix(root.size());
  return file;
}

/// The position of the call: `fail_check(here(), "...")` names the line and column it stands at.
consteval SourcePos here(std::source_location loc = std::source_location::current()) {
  return SourcePos{source_relative(loc.file_name()), static_cast<std::uint32_t>(loc.line()),
                   static_cast<std::uint32_t>(loc.column())};
}

/// The position a check step was written at, as the last parameter of a step:
///   void check_true(bool, std::string_view, CallSite site = std::source_location::current());
/// The conversion runs at compile time in the caller's translation unit, so the path is made
/// relative there. Inside a macro, the position is that of the macro's name.
struct CallSite {
  // Implicit on purpose: a std::source_location default argument converts to it.
  // NOLINTNEXTLINE(google-explicit-constructor)
  consteval CallSite(std::source_location loc = std::source_location::current()) : pos(here(loc)) {}

  SourcePos pos;
};

}  // namespace checkrun

#endif
