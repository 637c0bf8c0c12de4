// Debug forms of values in failure messages, and the standard message templates.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <tuple>
#include <variant>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/capture.hpp"

namespace elsewhere {

// A type of another namespace that shows itself through argument-dependent lookup.
struct Colour {
  int code;
};
std::string debug_form(const Colour& c) { return "Colour(" + std::to_string(c.code) + ")"; }

// A type whose namespace is not ours to add to, shown through the formatter instead.
struct Endpoint {
  std::string host;
  int port;
};

// A type with both a debug_form beside it and a formatter.
struct Tint {
  int code;
};
std::string debug_form(const Tint&) { return "never shown"; }

// A type with no form at all.
struct Opaque {};

enum class Level : std::uint8_t { Low = 1, High = 200 };
enum Signed { Minus = -3 };

}  // namespace elsewhere

template <>
struct checkrun::debug_formatter<elsewhere::Endpoint> {
  static std::string format(const elsewhere::Endpoint& e) {
    return e.host + ":" + std::to_string(e.port);
  }
};

// The formatter comes before a debug_form beside the type.
template <>
struct checkrun::debug_formatter<elsewhere::Tint> {
  static std::string format(const elsewhere::Tint& t) { return "#" + std::to_string(t.code); }
};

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

// The built-in forms of the standard library's types, and the formatter of a type of elsewhere.
TEST(DebugText, StandardTypesAndFormatters) {
  using checkrun::detail::debug_text;
  using namespace std::chrono_literals;
  EXPECT_EQ(debug_text(std::optional<int>(5)), "Some(5)");
  EXPECT_EQ(debug_text(std::optional<std::string>()), "None");
  EXPECT_EQ(debug_text(std::pair<int, std::string>(1, "a")), R"((1, "a"))");
  EXPECT_EQ(debug_text(std::tuple<int, bool, double>(1, false, 2.5)), "(1, false, 2.5)");
  EXPECT_EQ(debug_text(std::tuple<>()), "()");
  EXPECT_EQ(debug_text(std::variant<int, std::string>("x")), R"("x")");
  EXPECT_EQ(debug_text(std::map<std::string, int>{{"a", 1}, {"b", 2}}), R"([("a", 1), ("b", 2)])");
  EXPECT_EQ(debug_text(nullptr), "nullptr");
  EXPECT_EQ(debug_text(static_cast<int*>(nullptr)), "nullptr");
  EXPECT_EQ(debug_text(std::unique_ptr<int>()), "nullptr");
  EXPECT_EQ(debug_text(std::shared_ptr<int>()), "nullptr");
  int x = 0;
  const std::string address = debug_text(&x);
  EXPECT_TRUE(address.starts_with("0x")) << address;
  const auto owned = std::make_unique<int>(3);
  EXPECT_EQ(debug_text(owned), debug_text(owned.get()));
  EXPECT_EQ(debug_text(elsewhere::Level::High), "elsewhere::Level(200)");
  EXPECT_EQ(debug_text(elsewhere::Minus), "elsewhere::Signed(-3)");
  EXPECT_EQ(debug_text(std::make_error_code(std::errc::no_such_file_or_directory)),
            "generic:2 (No such file or directory)");
  EXPECT_EQ(debug_text(1500ms), "1500ms");
  EXPECT_EQ(debug_text(3s), "3s");
  EXPECT_EQ(debug_text(2min), "2min");
  EXPECT_EQ(debug_text(std::chrono::duration<double>(0.5)), "0.5s");
  EXPECT_EQ(debug_text(std::chrono::duration<int, std::ratio<1, 3>>(5)), "5[1/3]s");
  EXPECT_EQ(debug_text(elsewhere::Endpoint{"db", 5432}), "db:5432");
  EXPECT_EQ(debug_text(std::optional<elsewhere::Endpoint>(elsewhere::Endpoint{"db", 1})),
            "Some(db:1)");
  EXPECT_EQ(debug_text(elsewhere::Tint{9}), "#9");
  EXPECT_EQ(debug_text(elsewhere::Opaque{}), "<elsewhere::Opaque>");
  // std::array stays a range.
  EXPECT_EQ(debug_text(std::array<int, 2>{1, 2}), "[1, 2]");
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

namespace relations {

// Operators that disagree with each other: each step must use the one it names.
struct Inconsistent {
  int v;
  bool operator==(const Inconsistent& o) const { return v == o.v; }
  bool operator!=(const Inconsistent&) const { return false; }
  bool operator<(const Inconsistent& o) const { return v < o.v; }
  bool operator<=(const Inconsistent&) const { return false; }
  bool operator>(const Inconsistent& o) const { return v > o.v; }
  bool operator>=(const Inconsistent&) const { return false; }
};

// Whether the relation's step passes for the two values; its failure text goes to a capture
// buffer, which is dropped.
template <class Relation>
bool passes(const Inconsistent& left, const Inconsistent& right) {
  const checkrun::CaptureTarget previous =
      checkrun::set_capture(std::make_shared<checkrun::CaptureBuffer>());
  bool passed = true;
  try {
    checkrun::detail::check_relation<Relation>(left, right, checkrun::here(), std::nullopt);
  } catch (const checkrun::detail::CheckFailure&) {
    passed = false;
  }
  checkrun::set_capture(previous);
  return passed;
}

TEST(Relations, EachStepUsesItsOwnOperator) {
  using namespace checkrun::detail;
  const Inconsistent one{1}, two{2};
  EXPECT_TRUE(passes<Equal>(one, one));
  // 1 != 2 by the type's own operator is false, whatever == says.
  EXPECT_FALSE(passes<NotEqual>(one, two));
  EXPECT_TRUE(passes<Less>(one, two));
  EXPECT_FALSE(passes<LessEqual>(one, two));
  EXPECT_TRUE(passes<Greater>(two, one));
  EXPECT_FALSE(passes<GreaterEqual>(two, one));
}

}  // namespace relations
