// Debug forms of values in failure messages, and the standard message templates.
#include <gtest/gtest.h>

#include <array>
#include <checkrun/checkrun.hpp>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace elsewhere {

// A type of another namespace that shows itself through argument-dependent lookup.
struct Colour {
  int code;
};
std::string debug_form(const Colour& c) { return "Colour(" + std::to_string(c.code) + ")"; }

}  // namespace elsewhere

namespace {

struct QuoteCase {
  std::string_view input;
  std::string_view want;
};

TEST(QuotedText, EscapesAndInvisibleCharacters) {
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"tab\tcr\rlf\nnul", R"("tab\tcr\rlf\nnul")"},
      {std::string_view("a\0b", 3), R"("a\0b")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"'single' and `back`", R"("'single' and `back`")"},
      {"\x01\x1b\x1f\x7f", R"("\u{1}\u{1b}\u{1f}\u{7f}")"},
      {"\xC2\x80\xC2\x9F", R"("\u{80}\u{9f}")"},              // C1 controls
      {"soft\xC2\xADhyphen", R"("soft\u{ad}hyphen")"},        // U+00AD
      {"\xE2\x80\x8B\xE2\x80\x8F", R"("\u{200b}\u{200f}")"},  // zero width space .. RLM
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},  // line and paragraph separator
      {"\xE2\x80\xAA\xE2\x80\xAE", R"("\u{202a}\u{202e}")"},  // bidi embeddings
      {"\xE2\x81\xA0\xE2\x81\xA4", R"("\u{2060}\u{2064}")"},  // word joiner .. invisible plus
      {"\xEF\xBB\xBF"
       "bom",
       R"("\u{feff}bom")"},  // U+FEFF
      // Visible non-ASCII stays as it is; separators other than the space (U+202F) and
      // unassigned code points (U+2065) are escaped.
      {"caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\xAF \xE2\x81\xA5 \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x80\x94 \\u{202f} \\u{2065} \xF0\x9F\x98\x80\""},
      {"\xC2\xA0nbsp", R"("\u{a0}nbsp")"},
      // Bytes outside well-formed UTF-8 show one by one.
      {"\xFF", R"("\xFF")"},
      {"x\xC3", R"("x\xC3")"},                        // cut short
      {"\xC0\xAF", R"("\xC0\xAF")"},                  // overlong
      {"\xED\xA0\x80", R"("\xED\xA0\x80")"},          // surrogate
      {"\xF4\x90\x80\x80", R"("\xF4\x90\x80\x80")"},  // past U+10FFFF
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(checkrun::detail::quoted_text(c.input), c.want);
  }
}

TEST(DebugText, NumbersListsTextsAndOtherNamespaces) {
  EXPECT_EQ(checkrun::detail::debug_text(std::uint16_t{0xA3AE}), "41902");
  EXPECT_EQ(checkrun::detail::debug_text(std::int8_t{-128}), "-128");
  EXPECT_EQ(checkrun::detail::debug_text(std::uint8_t{255}), "255");
  EXPECT_EQ(checkrun::detail::debug_text(std::numeric_limits<std::uint64_t>::max()),
            "18446744073709551615");
  EXPECT_EQ(checkrun::detail::debug_text(std::numeric_limits<std::int64_t>::min()),
            "-9223372036854775808");
  EXPECT_EQ(checkrun::detail::debug_text(true), "true");
  EXPECT_EQ(checkrun::detail::debug_text(std::vector<std::uint16_t>{}), "[]");
  EXPECT_EQ(checkrun::detail::debug_text(std::vector<std::uint16_t>{0xA9B4}), "[43444]");
  const std::array<int, 3> numbers = {1, -2, 3};
  EXPECT_EQ(checkrun::detail::debug_text(std::span<const int>(numbers)), "[1, -2, 3]");
  EXPECT_EQ(checkrun::detail::debug_text(std::vector<std::vector<int>>{{1}, {}, {2, 3}}),
            "[[1], [], [2, 3]]");
  EXPECT_EQ(checkrun::detail::debug_text(std::string("a\"b")), R"("a\"b")");
  EXPECT_EQ(checkrun::detail::debug_text("literal"), R"("literal")");
  EXPECT_EQ(checkrun::detail::debug_text(std::vector<std::string>{"x", "y\n"}), R"(["x", "y\n"])");
  EXPECT_EQ(checkrun::detail::debug_text(elsewhere::Colour{7}), "Colour(7)");
  EXPECT_EQ(checkrun::detail::debug_text(std::vector<elsewhere::Colour>{{1}, {2}}),
            "[Colour(1), Colour(2)]");
}

TEST(MessageTemplates, ComparisonAndExtraction) {
  EXPECT_EQ(checkrun::detail::comparison_message("==", "1", "2"),
            "assertion `left == right` failed\n  left: 1\n right: 2");
  EXPECT_EQ(checkrun::detail::comparison_message("!=", "[1]", "[1]", "keys differ"),
            "assertion `left != right` failed: keys differ\n  left: [1]\n right: [1]");
  EXPECT_EQ(checkrun::detail::result_extraction_message("\"loose\""),
            "took the value of a result that holds an error: \"loose\"");
}

}  // namespace
