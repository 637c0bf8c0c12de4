// JSON string escaping: every byte class of the escape table, and lossless reading back.
#include "runner/report/json_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/report/escape_readers.hpp"

namespace checkrun {
namespace {

struct EscapeCase {
  std::string_view bytes;
  std::string_view escaped;
};

const EscapeCase ESCAPE_CASES[] = {
    {std::string_view("\0", 1), "\\u0000"},
    {"\x01", "\\u0001"},
    {"\x07", "\\u0007"},
    {"\x08", "\\b"},
    {"\x09", "\\t"},
    {"\x0A", "\\n"},
    {"\x0B", "\\u000b"},
    {"\x0C", "\\f"},
    {"\x0D", "\\r"},
    {"\x1B", "\\u001b"},
    {"\x1F", "\\u001f"},
    {"\"", "\\\""},
    {"\\", "\\\\"},
    {"\x7F", "\\u007f"},
    {" ~/'", " ~/'"},
    {"tests::a<b>&c", "tests::a<b>&c"},
    {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"\x80\xFF", "\x80\xFF"},
    {"say \"hi\"\n\tC:\\dir\r\n", "say \\\"hi\\\"\\n\\tC:\\\\dir\\r\\n"},
};

TEST(JsonEscape, FollowsTheTableByteByByte) {
  for (const EscapeCase& c : ESCAPE_CASES) {
    SCOPED_TRACE(std::string(c.escaped));
    EXPECT_EQ(json_escape(c.bytes), c.escaped);
  }
}

// All 256 byte values in one text: the result holds no raw control byte or bare quote, and a
// strict reader gets the very same bytes back.
TEST(JsonEscape, EveryByteReadsBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string escaped = json_escape(all);
  const auto back = testing::read_json_string_body(escaped);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

}  // namespace
}  // namespace checkrun
