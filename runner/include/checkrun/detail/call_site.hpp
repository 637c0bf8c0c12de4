// The positions of steps and checks, taken where they are written.
#ifndef CHECKRUN_DETAIL_CALL_SITE_HPP
#define CHECKRUN_DETAIL_CALL_SITE_HPP

#include <cstdint>
#include <string_view>

#include "checkrun/detail/position.hpp"
#include "checkrun/source_pos.hpp"

namespace checkrun::detail {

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

}  // namespace checkrun::detail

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
