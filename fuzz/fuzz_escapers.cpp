// Fuzz target for the report escapers: JSON string escaping and lossy UTF-8 decoding must each
// read back, through a strict reader, to exactly what went in, and XML attribute text and CDATA
// wrapping to the decoded text with the characters XML cannot carry in their debug forms; the
// shortest seconds text must read back to the same double.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/utf8.hpp"
#include "runner/base/output_sink.hpp"
#include "runner/check/check_time.hpp"
#include "runner/report/chunked_text.hpp"
#include "runner/report/json_text.hpp"
#include "runner/report/text_decode.hpp"
#include "runner/report/xml_text.hpp"
#include "tests/report/escape_readers.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// What an XML reader should get back: the decoded text with the characters XML cannot carry in
// their debug forms ("\0", "\u{1b}", "\u{fffe}").
std::string xml_value_of(const std::string& text) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0) {
      out += "\\0";
    } else if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
      out += "\\u{";
      if (b >= 0x10) out.push_back(DIGITS[b >> 4]);
      out.push_back(DIGITS[b & 0xF]);
      out += "}";
    } else if (text.compare(i, 3, "\xEF\xBF\xBE") == 0) {
      out += "\\u{fffe}";
      i += 2;
    } else if (text.compare(i, 3, "\xEF\xBF\xBF") == 0) {
      out += "\\u{ffff}";
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string escaped = checkrun::json_escape(bytes);
  const auto json_back = checkrun::testing::read_json_string_body(escaped);
  require(json_back.has_value() && *json_back == bytes);

  const std::string text = checkrun::decode_utf8_lossy(bytes);
  require(checkrun::is_valid_utf8(text));
  if (checkrun::is_valid_utf8(bytes)) require(text == bytes);

  const std::string wrapped = checkrun::cdata_wrap(text);
  require(wrapped.find('\n') == std::string::npos);
  const auto cdata_back = checkrun::testing::read_cdata_text(wrapped);
  require(cdata_back.has_value() && *cdata_back == xml_value_of(text));

  // The same texts made straight from the bytes and handed over in writes of a few bytes: the
  // writes join to them.
  const std::size_t bound = 1 + (size == 0 ? 0 : data[0] % 7);
  checkrun::MemorySink decoded_sink, escaped_sink, wrapped_sink;
  std::string buffer;
  {
    checkrun::ChunkedText out(buffer, decoded_sink, false, bound);
    checkrun::decode_utf8_lossy_to(bytes, out);
    require(out.finish().has_value());
  }
  {
    checkrun::ChunkedText out(buffer, escaped_sink, false, bound);
    checkrun::json_lossy_escape_to(bytes, out);
    require(out.finish().has_value());
  }
  {
    checkrun::ChunkedText out(buffer, wrapped_sink, false, bound);
    checkrun::cdata_wrap_to(bytes, out);
    require(out.finish().has_value());
  }
  require(decoded_sink.bytes() == text);
  require(escaped_sink.bytes() == checkrun::json_escape(text));
  require(wrapped_sink.bytes() == wrapped);

  const std::string attribute = checkrun::xml_attribute_text(bytes);
  const auto attribute_back = checkrun::testing::read_attribute_text(attribute);
  require(attribute_back.has_value() && *attribute_back == xml_value_of(text));

  if (size >= sizeof(std::int64_t)) {
    std::int64_t nanos = 0;
    std::memcpy(&nanos, data, sizeof nanos);
    const std::chrono::nanoseconds d(nanos);
    const std::string seconds = checkrun::shortest_seconds(d);
    require(seconds.find_first_of("eE") == std::string::npos);
    require(std::strtod(seconds.c_str(), nullptr) == checkrun::seconds_of(d));
  }
  return 0;
}
