// Escaping and CDATA wrapping for the JUnit document.
#include "runner/report/xml_text.hpp"

#include <cstddef>
#include <vector>

#include "runner/report/text_decode.hpp"

namespace checkrun {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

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
  const std::string text = decode_utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '"': out += "&#x22;"; continue;
      case '&': out += "&#x26;"; continue;
      case '<': out += "&#x3C;"; continue;
      case '>': out += "&#x3E;"; continue;
      case '\n': out += "&#xA;"; continue;
      case '\r': out += "&#xD;"; continue;
      case '\t': out += "&#x9;"; continue;
      default: break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      out += REPLACEMENT;
      continue;
    }
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF; the text is well-formed UTF-8 here.
    if (text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      out += REPLACEMENT;
      i += 2;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string cdata_wrap(std::string_view text) {
  const std::string split =
      replaced(replaced(text, "]]>", "]]]]><![CDATA[>"), "<?", "<]]><![CDATA[?");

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
