// Escaping and CDATA wrapping for the JUnit document.
#include "runner/report/xml_text.hpp"

#include <cstddef>
#include <vector>

#include "runner/report/text_decode.hpp"

namespace checkrun {

namespace {

// U+FFFE and U+FFFF in UTF-8.
constexpr std::string_view NONCHARACTER_FFFE = "\xEF\xBF\xBE";
constexpr std::string_view NONCHARACTER_FFFF = "\xEF\xBF\xBF";

// The characters XML 1.0 cannot carry at all, not even as references, in well-formed UTF-8
// `text`, written as the debug forms write them: NUL as "\0", the other controls below 0x20 but
// tab, line feed and carriage return as "\u{1b}", U+FFFE and U+FFFF as "\u{fffe}" and
// "\u{ffff}". Everything else keeps its bytes. The text itself when it holds none of them.
std::string xml_characters(std::string text) {
  const auto disallowed = [](std::string_view rest) -> std::size_t {
    const auto b = static_cast<unsigned char>(rest[0]);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return 1;
    if (rest.starts_with(NONCHARACTER_FFFE) || rest.starts_with(NONCHARACTER_FFFF)) return 3;
    return 0;
  };
  const std::string_view in(text);
  std::size_t i = 0;
  while (i < in.size() && disallowed(in.substr(i)) == 0) ++i;
  if (i == in.size()) return text;
  std::string out(in.substr(0, i));
  out.reserve(in.size() + 8);
  while (i < in.size()) {
    const std::size_t length = disallowed(in.substr(i));
    if (length == 0) {
      out.push_back(in[i++]);
      continue;
    }
    if (length == 3) {
      out += in[i + 2] == '\xBE' ? "\\u{fffe}" : "\\u{ffff}";
    } else if (in[i] == '\0') {
      out += "\\0";
    } else {
      static constexpr char DIGITS[] = "0123456789abcdef";
      const auto b = static_cast<unsigned char>(in[i]);
      out += "\\u{";
      if (b >= 0x10) out.push_back(DIGITS[b >> 4]);
      out.push_back(DIGITS[b & 0xF]);
      out += '}';
    }
    i += length;
  }
  return out;
}

void append_replaced(std::string& out, std::string_view text, std::string_view from,
                     std::string_view to) {
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, start)) {
    out.append(text.substr(start, hit - start));
    out.append(to);
    start = hit + from.size();
  }
  out.append(text.substr(start));
}

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  append_replaced(out, text, from, to);
  return out;
}

}  // namespace

std::string xml_attribute_text(std::string_view bytes) {
  const std::string text = xml_characters(decode_utf8_lossy(bytes));
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"': out += "&#x22;"; break;
      case '&': out += "&#x26;"; break;
      case '<': out += "&#x3C;"; break;
      case '>': out += "&#x3E;"; break;
      case '\n': out += "&#xA;"; break;
      case '\r': out += "&#xD;"; break;
      case '\t': out += "&#x9;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string cdata_wrap(std::string_view text) {
  const std::string split =
      replaced(replaced(xml_characters(std::string(text)), "]]>", "]]]]><![CDATA[>"), "<?",
               "<]]><![CDATA[?");

  std::vector<std::string_view> lines;
  const std::string_view rest(split);
  std::size_t start = 0;
  for (std::size_t lf = rest.find('\n'); lf != std::string_view::npos;
       lf = rest.find('\n', start)) {
    lines.push_back(rest.substr(start, lf - start));
    start = lf + 1;
  }
  lines.push_back(rest.substr(start));

  // One section per line. Only the empty sections that the wrapping itself would put between
  // two line feeds are pruned; pruning every "<![CDATA[]]>" after the line feeds are replaced
  // would also eat a literal "<![CDATA[" that the text holds right before a line feed.
  std::string out;
  out.reserve(split.size() + 24 * lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += "&#xA;";
    const bool inner = i != 0 && i + 1 != lines.size();
    if (inner && lines[i].empty()) continue;
    out += "<![CDATA[";
    out += lines[i];
    out += "]]>";
  }
  return out;
}

}  // namespace checkrun
