// Source positions of checks and steps, taken from the caller at compile time.
#ifndef CHECKRUN_DETAIL_POSITION_HPP
#define CHECKRUN_DETAIL_POSITION_HPP

#include <cstdint>
#include <source_location>
#include <string_view>

namespace checkrun {

/// A source position as a failure header shows it: path:line:col.
struct SourcePos {
  std::string_view path;
  std::uint32_t line = 0;
  std::uint32_t col = 0;
};

namespace detail {

/// The source root whose relative paths failure headers show, with a trailing "/"; empty when
/// the build does not define CHECKRUN_SOURCE_ROOT, and paths then show as the compiler was given
/// them. A program built against the installed package gets its own project's source directory
/// from the package.
///
/// Only ever evaluated at compile time, in the translation unit that asks for a position: the
/// library's objects and a program's objects see different roots, and no compiled code may
/// carry either of them.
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

}  // namespace detail

/// The position of the call: `check_eq(a, b, here())` names the line and column it stands at.
consteval SourcePos here(std::source_location loc = std::source_location::current()) {
  return SourcePos{detail::source_relative(loc.file_name()), static_cast<std::uint32_t>(loc.line()),
                   static_cast<std::uint32_t>(loc.column())};
}

namespace detail {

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

}  // namespace detail

}  // namespace checkrun

#endif
