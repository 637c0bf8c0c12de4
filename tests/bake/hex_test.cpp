// parse_hex_u32: white space, prefixes, signs, digits, overflow and every failure text.
#include "src/bin/scenery-bake/hex.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace scenery {
namespace {

constexpr std::string_view EMPTY = "cannot parse integer from empty string";
constexpr std::string_view INVALID = "invalid digit found in string";
constexpr std::string_view TOO_LARGE = "number too large to fit in target type";

struct HexCase {
  std::string_view input;
  std::optional<std::uint32_t> want;  ///< the value, or nothing for a failure
  std::string_view quoted = {};       ///< the trimmed text the failure quotes
  std::string_view cause = {};        ///< the integer-parse text of the failure
};

// Each row: the input, then the value or the quoted text and the cause of the failure.
const HexCase HEX_CASES[] = {
    {"0xA9B4", 0xA9B4u},
    {"a9b4", 0xA9B4u},
    {"A9B4", 0xA9B4u},
    {"+a9b4", 0xA9B4u},
    {" 0xa9b4\t", 0xA9B4u},
    {"0X13000000", 0x13000000u},
    {"12345", 0x12345u},
    {"0", 0u},
    {"00000000", 0u},
    {"0x0", 0u},
    {"FFFFFFFF", 0xFFFFFFFFu},
    {"0xffffffff", 0xFFFFFFFFu},
    {"000000000000FF", 0xFFu},
    {"0x0x10", 0x10u},
    {"0x0x0x10", 0x10u},
    {"0X0X10", 0x10u},
    {"0x0X10", 0x10u},
    {"0x+ff", 0xFFu},
    {"0X+ff", 0xFFu},
    {"\r\n\v\f 7 \f\v\n\r", 0x7u},
    {"0xGG", std::nullopt, "0xGG", INVALID},
    {"", std::nullopt, "", EMPTY},
    {"   ", std::nullopt, "", EMPTY},
    {" \t\r\n", std::nullopt, "", EMPTY},
    {"0x", std::nullopt, "0x", EMPTY},
    {"0x0x", std::nullopt, "0x0x", EMPTY},
    {"0X", std::nullopt, "0X", EMPTY},
    {"0x0X", std::nullopt, "0x0X", EMPTY},
    {"0X0x10", std::nullopt, "0X0x10", INVALID},
    {"+0xff", std::nullopt, "+0xff", INVALID},
    {"+", std::nullopt, "+", INVALID},
    {"-", std::nullopt, "-", INVALID},
    {"0x+", std::nullopt, "0x+", INVALID},
    {"0x-", std::nullopt, "0x-", INVALID},
    {"++1", std::nullopt, "++1", INVALID},
    {"-1", std::nullopt, "-1", INVALID},
    {"0x-1", std::nullopt, "0x-1", INVALID},
    {"0x A9B4", std::nullopt, "0x A9B4", INVALID},
    {"A9 B4", std::nullopt, "A9 B4", INVALID},
    {"100000000", std::nullopt, "100000000", TOO_LARGE},
    {"0x100000000", std::nullopt, "0x100000000", TOO_LARGE},
    {"FFFFFFFFF", std::nullopt, "FFFFFFFFF", TOO_LARGE},
    {"FFFFFFFFZ", std::nullopt, "FFFFFFFFZ", INVALID},
    {"100000000Z", std::nullopt, "100000000Z", TOO_LARGE},
    {"Z100000000", std::nullopt, "Z100000000", INVALID},
    {"0x1g", std::nullopt, "0x1g", INVALID},
    {"1.5", std::nullopt, "1.5", INVALID},
    {"x10", std::nullopt, "x10", INVALID},
    {"\xEF\xBB\xBF"
     "a9b4",
     std::nullopt,
     "\xEF\xBB\xBF"
     "a9b4",
     INVALID},
    {"a9b4\xEF\xBB\xBF", std::nullopt, "a9b4\xEF\xBB\xBF", INVALID},
    {"\xE2\x80\x8B"
     "1",
     std::nullopt,
     "\xE2\x80\x8B"
     "1",
     INVALID},  // U+200B is not space
    {"\xE1\xA0\x8E"
     "1",
     std::nullopt,
     "\xE1\xA0\x8E"
     "1",
     INVALID},  // nor is U+180E
    {"\xC3\xA9", std::nullopt, "\xC3\xA9", INVALID},
    {"\xFF", std::nullopt, "\xFF", INVALID},
    {std::string_view{"1\0"
                      "2",
                      3},
     std::nullopt,
     std::string_view{"1\0"
                      "2",
                      3},
     INVALID},
};

// Every row gives its value, or a two-level error quoting the trimmed text over its cause.
TEST(ParseHexU32, MatchesTable) {
  for (const HexCase& c : HEX_CASES) {
    SCOPED_TRACE(std::string{c.input});
    auto got = parse_hex_u32(c.input);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(got.error().message(), "parse hex u32 `" + std::string{c.quoted} + "`");
      ASSERT_EQ(got.error().causes().size(), 1u);
      EXPECT_EQ(got.error().causes()[0], c.cause);
    }
  }
}

// Every Unicode White_Space character is trimmed from either end, alone or mixed with others.
TEST(ParseHexU32, TrimsEveryUnicodeWhiteSpace) {
  constexpr std::string_view SPACES[] = {"\t",           "\n",           "\v",
                                         "\f",           "\r",           " ",
                                         "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                                         "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
                                         "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
                                         "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
                                         "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
                                         "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
                                         "\xE3\x80\x80"};
  std::string all;
  for (std::string_view space : SPACES) {
    SCOPED_TRACE(testing::PrintToString(std::string{space}));
    all += space;
    const std::string text = std::string{space} + "a9b4" + std::string{space};
    auto got = parse_hex_u32(text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, 0xA9B4u);

    // Between the prefix and the digits it is not trimmed.
    auto inner = parse_hex_u32("0x" + std::string{space} + "a9b4");
    ASSERT_FALSE(inner.has_value());
    EXPECT_EQ(inner.error().causes()[0], INVALID);

    // A text of white space alone is empty after trimming.
    auto only = parse_hex_u32(space);
    ASSERT_FALSE(only.has_value());
    EXPECT_EQ(only.error().message(), "parse hex u32 ``");
    EXPECT_EQ(only.error().causes()[0], EMPTY);
  }
  auto mixed = parse_hex_u32(all + "0x13000000" + all);
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(*mixed, 0x13000000u);
}

// The message quotes the trimmed input with its prefixes, not the whole input.
TEST(ParseHexU32, QuotesTrimmedTextWithPrefix) {
  auto got = parse_hex_u32("\xE3\x80\x80 0X0xzz\t\xC2\xA0");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message(), "parse hex u32 `0X0xzz`");
}

// Every value of each number of digits round-trips at the boundaries.
TEST(ParseHexU32, ReadsBoundaryValues) {
  const std::uint32_t values[] = {0x1u,        0xFu,        0x10u,       0xFFu,
                                  0xFFFFu,     0x10000u,    0x0FFFFFFFu, 0x10000000u,
                                  0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu};
  static constexpr char DIGITS[] = "0123456789abcdef";
  for (std::uint32_t v : values) {
    std::string text;
    for (std::uint32_t rest = v; rest != 0; rest >>= 4)
      text.insert(text.begin(), DIGITS[rest & 0xF]);
    SCOPED_TRACE(text);
    auto got = parse_hex_u32(text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, v);
  }
}

// Only Unicode White_Space is trimmed; the helper is shared with the selection spec.
TEST(TrimUnicodeSpace, LeavesOtherCharacters) {
  EXPECT_EQ(detail::trim_unicode_space(""), "");
  EXPECT_EQ(detail::trim_unicode_space(" \xC2\xA0x y\xE2\x80\xA9\t"), "x y");
  EXPECT_EQ(detail::trim_unicode_space("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
  EXPECT_EQ(detail::trim_unicode_space("x\xC2"), "x\xC2");  // a lone lead byte stays
  EXPECT_EQ(detail::trim_unicode_space("\xA0x"), "\xA0x");  // a lone continuation byte stays
}

}  // namespace
}  // namespace scenery
