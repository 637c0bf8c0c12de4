// Lossy UTF-8 decoding of captured output.
#include "runner/report/text_decode.hpp"

#include <cstddef>

#include "lib/utf8.hpp"

namespace checkrun {

void decode_utf8_lossy_to(std::string_view bytes, ChunkedText& out) {
  // Runs of well-formed text go out as they stand, each ill-formed subpart as one U+FFFD.
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence sequence = decode_utf8(bytes.substr(i));
    if (!sequence.well_formed) {
      out.append(bytes.substr(run, i - run));
      out.append(REPLACEMENT_CHARACTER);
      run = i + sequence.length;
    }
    i += sequence.length;
  }
  out.append(bytes.substr(run));
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  ChunkedText out(text);
  decode_utf8_lossy_to(bytes, out);
  return text;
}

}  // namespace checkrun
