// Which characters a text shows as they are, and which are escaped in debug forms.
#ifndef RUNNER_BASE_PRINTABLE_HPP
#define RUNNER_BASE_PRINTABLE_HPP

#include <span>

namespace checkrun {

/// An inclusive range of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

/// The code points that are not printable, in ascending order (generated from the Unicode
/// Character Database; the version is noted in the table's source).
std::span<const CodePointRange> non_printable_ranges();

/// True unless the code point's general category is Other (Cc, Cf, Cs, Co, Cn) or Separator
/// (Zl, Zp, Zs); U+0020 SPACE is printable. Code points above U+10FFFF are not printable.
bool is_printable(char32_t c);

}  // namespace checkrun

#endif
