// Source positions: where a failing step or a check stands, as path:line:col.
#ifndef CHECKRUN_SOURCE_POS_HPP
#define CHECKRUN_SOURCE_POS_HPP

#include <cstdint>
#include <string_view>

#include "checkrun/detail/position.hpp"

namespace checkrun {

/// A source position as a failure header shows it: path:line:col.
struct SourcePos {
  std::string_view path;
  std::uint32_t line = 0;
  std::uint32_t col = 0;
};

/// The position of the call: `check_eq(a, b, here())` names the line and column it stands at.
CHECKRUN_DETAIL_CONSTEVAL SourcePos here(const char* file = __builtin_FILE(),
                                         std::uint32_t line = __builtin_LINE(),
                                         std::uint32_t col = CHECKRUN_DETAIL_COLUMN,
                                         std::string_view root = CHECKRUN_DETAIL_SOURCE_ROOT) {
  return SourcePos{detail::source_relative(file, root), line, col};
}

}  // namespace checkrun

#endif
