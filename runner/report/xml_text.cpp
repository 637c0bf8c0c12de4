// Escaping and CDATA wrapping for the JUnit document.
#include "runner/report/xml_text.hpp"

#include <cstddef>

#include "lib/utf8.hpp"
#include "runner/report/text_decode.hpp"

namespace checkrun {

namespace {

// U+FFFE and U+FFFF in UTF-8.
constexpr std::string_view NONCHARACTER_FFFE = "\xEF\xBF\xBE";
constexpr std::string_view NONCHARACTER_FFFF = "\xEF\xBF\xBF";

// The debug form of a control character below 0x20, "\0" for NUL and "\u{1b}" for ESC, put
// together in `form` when it is not a constant.
std::string_view control_form(unsigned char b, char (&form)[6]) {
  if (b == 0) return "\\0";
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::size_t n = 0;
  form[n++] = '\\';
  form[n++] = 'u';
  form[n++] = '{';
  if (b >= 0x10) form[n++] = DIGITS[b >> 4];
  form[n++] = DIGITS[b & 0xF];
  form[n++] = '}';
  return std::string_view(form, n);
}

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
    } else {
      char form[6];
      out += control_form(static_cast<unsigned char>(in[i]), form);
    }
    i += length;
  }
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

void cdata_wrap_to(std::string_view bytes, ChunkedText& out) {
  static constexpr std::string_view OPEN = "<![CDATA[";
  static constexpr std::string_view CLOSE = "]]>";
  static constexpr std::string_view LINE_FEED = "&#xA;";
  // One section per line, opened at the line's first character: so a line feed right after
  // another (an empty line between two) opens none, and the last line, empty or not, always
  // has one. The first section is open from the start.
  bool open = true;
  out.append(OPEN);
  // Runs of characters that need nothing go out as they stand.
  std::size_t run = 0;
  std::size_t i = 0;
  const auto end_run = [&] { out.append(bytes.substr(run, i - run)); };
  const auto content = [&](std::string_view text, std::size_t taken) {
    end_run();
    if (!open) out.append(OPEN);
    open = true;
    out.append(text);
    i += taken;
    run = i;
  };
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) {
      const Utf8Sequence sequence = decode_utf8(bytes.substr(i));
      if (!sequence.well_formed) {
        content(REPLACEMENT_CHARACTER, sequence.length);
      } else if (sequence.code_point == 0xFFFE || sequence.code_point == 0xFFFF) {
        content(sequence.code_point == 0xFFFE ? "\\u{fffe}" : "\\u{ffff}", sequence.length);
      } else {
        if (!open) {
          end_run();
          out.append(OPEN);
          open = true;
          run = i;
        }
        i += sequence.length;
      }
      continue;
    }
    if (b == '\n') {
      end_run();
      if (open) out.append(CLOSE);
      open = false;
      out.append(LINE_FEED);
      run = ++i;
    } else if (b < 0x20 && b != '\t' && b != '\r') {
      char form[6];
      content(control_form(b, form), 1);
    } else if (b == ']' && bytes.substr(i).starts_with("]]>")) {
      content("]]]]><![CDATA[>", 3);
    } else if (b == '<' && bytes.substr(i).starts_with("<?")) {
      content("<]]><![CDATA[?", 2);
    } else {
      if (!open) {
        end_run();
        out.append(OPEN);
        open = true;
        run = i;
      }
      ++i;
    }
  }
  end_run();
  if (!open) out.append(OPEN);
  out.append(CLOSE);
}

std::string cdata_wrap(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 24);
  ChunkedText chunked(out);
  cdata_wrap_to(text, chunked);
  return out;
}

}  // namespace checkrun
