// Lossy UTF-8 decoding of captured output.
#include "runner/report/text_decode.hpp"

#include <cstddef>

#include "lib/utf8.hpp"

namespace checkrun {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Utf8Sequence sequence = decode_utf8(bytes.substr(i));
    if (sequence.well_formed) {
      text.append(bytes.substr(i, sequence.length));
    } else {
      text.append(REPLACEMENT);
    }
    i += sequence.length;
  }
  return text;
}

}  // namespace checkrun
