// Reading UTF-8.
#include "lib/utf8.hpp"

namespace checkrun {

// Decodes UTF-8 one sequence at a time, and checks a whole text by repeating that until a sequence
// is ill-formed or the bytes run out. The lead byte settles the length, the first value bits and
// the range allowed for the second byte; each later byte adds six bits. So E2 82 AC grows from 0x2
// to 0x82 to 0x20AC.
Utf8Sequence decode_utf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlongs
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // no overlongs
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {0, i, false};
    const unsigned char next = byte(i);
    // The narrowed range holds for the second byte only. The offending byte is not counted in the
    // length, so a caller can resume decoding at it.
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {0, i, false};
    value = (value << 6) | (next & 0x3Fu);
  }
  return {value, length, true};
}

std::size_t valid_utf8_prefix(std::string_view bytes) {
  std::size_t valid = 0;
  while (valid < bytes.size()) {
    const Utf8Sequence sequence = decode_utf8(bytes.substr(valid));
    if (!sequence.well_formed) break;
    valid += sequence.length;
  }
  return valid;
}

bool is_valid_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

}  // namespace checkrun
