// What a source position is taken from at compile time: the column, the source root and the
// relative path. checkrun::here() (checkrun/source_pos.hpp) is made of them.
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

namespace checkrun::detail {

/// `file` relative to `root`; unchanged when it lies elsewhere.
constexpr std::string_view source_relative(std::string_view file, std::string_view root) {
  if (!root.empty() && file.substr(0, root.size()) == root) file.remove_prefix(root.size());
  return file;
}

}  // namespace checkrun::detail

#endif
