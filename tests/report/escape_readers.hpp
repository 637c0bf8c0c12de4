// Strict readers for escaped report text, used to prove the escapers lossless: a JSON string
// body unescaper, a CDATA-sections-and-references unwrapper and an XML attribute reader.
#ifndef TESTS_REPORT_ESCAPE_READERS_HPP
#define TESTS_REPORT_ESCAPE_READERS_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace checkrun::testing {

inline void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline std::optional<std::uint32_t> hex_value(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : digits) {
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      v |= static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
  }
  return v;
}

/// The bytes a JSON string body (between the quotes) stands for, or nothing when it breaks
/// the grammar: a raw control byte or quote, an unknown escape, a bad \u sequence. A \u escape
/// below 0x80 gives that byte; others give UTF-8 (surrogates must pair).
inline std::optional<std::string> read_json_string_body(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c < 0x20 || c == '"') return std::nullopt;
    if (c != '\\') {
      out.push_back(body[i]);
      continue;
    }
    if (++i >= body.size()) return std::nullopt;
    switch (body[i]) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        if (body.size() - i - 1 < 4) return std::nullopt;
        auto v = hex_value(body.substr(i + 1, 4));
        if (!v) return std::nullopt;
        i += 4;
        std::uint32_t cp = *v;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (body.size() - i - 1 < 6 || body.substr(i + 1, 2) != "\\u") return std::nullopt;
          auto low = hex_value(body.substr(i + 3, 4));
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
          i += 6;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return std::nullopt;
        }
        append_utf8(out, cp);
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

/// Reads "&#xH;" or "&#D;" at `i` (which points at '&'); advances `i` past the ';'.
inline std::optional<std::uint32_t> read_char_ref(std::string_view text, std::size_t& i) {
  if (text.substr(i, 2) != "&#") return std::nullopt;
  const std::size_t semi = text.find(';', i);
  if (semi == std::string_view::npos) return std::nullopt;
  std::string_view digits = text.substr(i + 2, semi - i - 2);
  std::optional<std::uint32_t> v;
  if (!digits.empty() && digits.front() == 'x') {
    v = hex_value(digits.substr(1));
  } else {
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    std::uint32_t d = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      d = d * 10 + static_cast<std::uint32_t>(c - '0');
    }
    v = d;
  }
  if (!v || *v > 0x10FFFF) return std::nullopt;
  i = semi + 1;
  return v;
}

/// The text of element content made only of CDATA sections and character references, or
/// nothing when anything else stands there (a raw line feed included, so one line is proven) or a
/// section holds a character XML cannot carry (a control other than tab and carriage return,
/// U+FFFE, U+FFFF).
inline std::optional<std::string> read_cdata_text(std::string_view content) {
  constexpr std::string_view OPEN = "<![CDATA[";
  std::string out;
  std::size_t i = 0;
  while (i < content.size()) {
    if (content.substr(i, OPEN.size()) == OPEN) {
      const std::size_t close = content.find("]]>", i + OPEN.size());
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view section = content.substr(i + OPEN.size(), close - i - OPEN.size());
      if (section.find('\n') != std::string_view::npos) return std::nullopt;
      for (std::size_t k = 0; k < section.size(); ++k) {
        const auto c = static_cast<unsigned char>(section[k]);
        if (c < 0x20 && c != '\t' && c != '\r') return std::nullopt;
        if (section.substr(k, 3) == "\xEF\xBF\xBE" || section.substr(k, 3) == "\xEF\xBF\xBF")
          return std::nullopt;
      }
      out.append(section);
      i = close + 3;
    } else if (content[i] == '&') {
      auto cp = read_char_ref(content, i);
      if (!cp) return std::nullopt;
      append_utf8(out, *cp);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

/// The value of a double-quoted attribute as a parser gives it, or nothing when the text would
/// be ill-formed or not survive as written: a raw quote, '<', '>', a line feed, carriage
/// return or tab, a bare '&', or a control character XML cannot carry.
inline std::optional<std::string> read_attribute_text(std::string_view value) {
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == '&') {
      auto cp = read_char_ref(value, i);
      if (!cp) return std::nullopt;
      append_utf8(out, *cp);
      continue;
    }
    if (c < 0x20 || c == '"' || c == '<' || c == '>') return std::nullopt;
    if (value.substr(i, 3) == "\xEF\xBF\xBE" || value.substr(i, 3) == "\xEF\xBF\xBF") {
      return std::nullopt;
    }
    out.push_back(value[i]);
    ++i;
  }
  return out;
}

}  // namespace checkrun::testing

#endif
