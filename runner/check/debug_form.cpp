// Quoting texts for debug forms: escapes, invisible characters and invalid UTF-8.
#include "runner/check/debug_form.hpp"

#include <cstdint>
#include <optional>

#include "runner/base/printable.hpp"

namespace checkrun {

namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// One well-formed UTF-8 sequence at the start of `bytes`: no overlongs, no surrogates,
// nothing past U+10FFFF.
std::optional<Decoded> decode_one(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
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
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  return Decoded{value, length};
}

std::string hex_digits(std::uint32_t value, const char* digits, std::size_t min_width) {
  std::string out;
  do {
    out.insert(out.begin(), digits[value & 0xFu]);
    value >>= 4;
  } while (value != 0);
  while (out.size() < min_width) out.insert(out.begin(), '0');
  return out;
}

}  // namespace

std::string quoted_text(std::string_view bytes) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::optional<Decoded> decoded = decode_one(bytes.substr(i));
    if (!decoded) {
      out += "\\x";
      out += hex_digits(static_cast<unsigned char>(bytes[i]), "0123456789ABCDEF", 2);
      ++i;
      continue;
    }
    const char32_t c = decoded->code_point;
    switch (c) {
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\0':
        out += "\\0";
        break;
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      default:
        if (!is_printable(c)) {
          out += "\\u{";
          out += hex_digits(static_cast<std::uint32_t>(c), "0123456789abcdef", 1);
          out += "}";
        } else {
          out.append(bytes.substr(i, decoded->length));
        }
    }
    i += decoded->length;
  }
  out += "\"";
  return out;
}

std::string decimal_text(long long value) { return std::to_string(value); }

std::string decimal_text(unsigned long long value) { return std::to_string(value); }

}  // namespace checkrun
