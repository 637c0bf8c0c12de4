// The JSON string escaper of the event stream.
#include "runner/report/json_text.hpp"

#include <cstddef>

#include "lib/utf8.hpp"
#include "runner/report/text_decode.hpp"

namespace checkrun {

namespace {

// The escape of an ASCII byte, or empty when it stands as it is.
std::string_view ascii_escape(unsigned char b, char (&hex)[6]) {
  switch (b) {
    case 0x08: return "\\b";
    case 0x09: return "\\t";
    case 0x0A: return "\\n";
    case 0x0C: return "\\f";
    case 0x0D: return "\\r";
    case 0x22: return "\\\"";
    case 0x5C: return "\\\\";
    default:
      if (b < 0x20 || b == 0x7F) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        hex[0] = '\\';
        hex[1] = 'u';
        hex[2] = '0';
        hex[3] = '0';
        hex[4] = DIGITS[b >> 4];
        hex[5] = DIGITS[b & 0xF];
        return std::string_view(hex, 6);
      }
      return {};
  }
}

// Runs of bytes that need nothing go out as they stand; `lossy` decodes the bytes as UTF-8 first.
template <bool lossy>
void escape_to(std::string_view bytes, ChunkedText& out) {
  std::size_t run = 0;
  std::size_t i = 0;
  char hex[6];
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) {
      if constexpr (lossy) {
        const Utf8Sequence sequence = decode_utf8(bytes.substr(i));
        if (!sequence.well_formed) {
          out.append(bytes.substr(run, i - run));
          out.append(REPLACEMENT_CHARACTER);
          run = i + sequence.length;
        }
        i += sequence.length;
      } else {
        ++i;
      }
      continue;
    }
    const std::string_view escape = ascii_escape(b, hex);
    if (!escape.empty()) {
      out.append(bytes.substr(run, i - run));
      out.append(escape);
      run = i + 1;
    }
    ++i;
  }
  out.append(bytes.substr(run));
}

}  // namespace

void json_escape_to(std::string_view bytes, ChunkedText& out) { escape_to<false>(bytes, out); }

void json_lossy_escape_to(std::string_view bytes, ChunkedText& out) { escape_to<true>(bytes, out); }

std::string json_escape(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  ChunkedText out(text);
  json_escape_to(bytes, out);
  return text;
}

}  // namespace checkrun
