// Source positions of checks and steps, taken from the caller at compile time.
#ifndef CHECKRUN_DETAIL_POSITION_HPP
#define CHECKRUN_DETAIL_POSITION_HPP

#include <cstdint>
#include <string_view>
#if __has_include(<version>)
#include <version>
#endif
#ifdef __cpp_lib_source_location
#include <source_location>
#endif

// Functions that only ever run at compile time where the language can say so.
#ifdef __cpp_consteval
#define CHECKRUN_DETAIL_CONSTEVAL consteval
#else
#define CHECKRUN_DETAIL_CONSTEVAL constexpr
#endif

// The column of the place it stands at (inside a macro, of the macro's name; in a default
// argument, of the call). Clang has a builtin for it in every language mode, g++ a column only
// through std::source_location; without one the column reads 0, which no real column is.
#if defined(__clang__)
#define CHECKRUN_DETAIL_COLUMN static_cast<std::uint32_t>(__builtin_COLUMN())
#elif defined(__cpp_lib_source_location)
#define CHECKRUN_DETAIL_COLUMN static_cast<std::uint32_t>(std::source_location::current().column())
#else
#define CHECKRUN_DETAIL_COLUMN \
  std::uint32_t { 0 }
#endif

// The source root whose relative paths failure headers show, with a trailing "/"; empty when
// the build does not define CHECKRUN_SOURCE_ROOT, and paths then show as the compiler was given
// them. A program built against the installed package gets its own project's source directory
// from the package. It is expanded where a position is taken, so the library's objects and a
// program's objects each use their own, and no function of this header depends on it.
#ifdef CHECKRUN_SOURCE_ROOT
#define CHECKRUN_DETAIL_SOURCE_ROOT std::string_view(CHECKRUN_SOURCE_ROOT)
#else
#define CHECKRUN_DETAIL_SOURCE_ROOT std::string_view()
#endif

namespace checkrun {

/// A source position as a failure header shows it: path:line:col.
struct SourcePos {
  std::string_view path;
  std::uint32_t line = 0;
  std::uint32_t col = 0;
};

namespace detail {

/// `file` relative to `root`; unchanged when it lies elsewhere.
constexpr std::string_view source_relative(std::string_view file, std::string_view root) {
  if (!root.empty() && file.substr(0, root.size()) == root) file.remove_prefix(root.size());
  return file;
}

}  // namespace detail

/// The position of the call: `check_eq(a, b, here())` names the line and column it stands at.
CHECKRUN_DETAIL_CONSTEVAL SourcePos here(const char* file = __builtin_FILE(),
                                         std::uint32_t line = __builtin_LINE(),
                                         std::uint32_t col = CHECKRUN_DETAIL_COLUMN,
                                         std::string_view root = CHECKRUN_DETAIL_SOURCE_ROOT) {
  return SourcePos{detail::source_relative(file, root), line, col};
}

namespace detail {

/// The position a check step was written at, as the last parameter of a step:
///   void check_true(bool, std::string_view, CallSite site = CHECKRUN_DETAIL_CALLER);
/// The caller's file, line, column and source root are its arguments, so the path is made
/// relative with the caller's root. (Not an immediate function: a compiler may evaluate one in
/// a default argument where the default argument is declared.)
struct CallSite {
  constexpr CallSite(const char* file, std::uint32_t line, std::uint32_t col, std::string_view root)
      : pos{source_relative(file, root), line, col} {}

  SourcePos pos;
};

}  // namespace detail

}  // namespace checkrun

/// The caller's position, as the default argument of a step function.
#define CHECKRUN_DETAIL_CALLER                                                             \
  ::checkrun::detail::CallSite(__builtin_FILE(), __builtin_LINE(), CHECKRUN_DETAIL_COLUMN, \
                               CHECKRUN_DETAIL_SOURCE_ROOT)

/// The position of a step macro: of the macro's name, with g++ and clang alike. The step macros
/// are names without parameters that expand to this position and then to a macro that takes
/// the step's arguments, because inside a macro with parameters clang gives the position of its
/// closing parenthesis.
#define CHECKRUN_DETAIL_HERE                                                   \
  ::checkrun::here(__builtin_FILE(), __builtin_LINE(), CHECKRUN_DETAIL_COLUMN, \
                   CHECKRUN_DETAIL_SOURCE_ROOT)

#endif
