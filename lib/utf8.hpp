// Reading UTF-8: one sequence at a time, and the validity of a whole text.
#ifndef LIB_UTF8_HPP
#define LIB_UTF8_HPP

#include <cstddef>
#include <string_view>

namespace checkrun {

/// The sequence a text starts with.
struct Utf8Sequence {
  char32_t code_point = 0;  ///< the decoded character; 0 when not well_formed
  /// Bytes taken: the whole sequence when well-formed, else the maximal ill-formed subpart (a
  /// byte that cannot start a sequence, or a started sequence up to where it breaks off).
  std::size_t length = 0;
  bool well_formed = false;
};

/// Decodes the sequence at the start of `bytes` (not empty). Well-formed means no overlong
/// form, no surrogate and nothing above U+10FFFF; the second byte's range carries those rules.
Utf8Sequence decode_utf8(std::string_view bytes);

/// The length of the longest well-formed prefix of `bytes`.
std::size_t valid_utf8_prefix(std::string_view bytes);

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace checkrun

#endif
