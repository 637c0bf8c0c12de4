// The small text helpers: hexadecimal digits, decimal reading, trimming and splitting.
#include "lib/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using checkrun::hex_text;
using checkrun::HexCase;

// The width pads with leading zeros and never cuts digits off. Zero still prints one digit at
// width 0, and the largest 64-bit value needs all sixteen.
TEST(HexText, CaseWidthAndTheWholeRange) {
  EXPECT_EQ(hex_text(0), "0");
  EXPECT_EQ(hex_text(0xAF), "af");
  EXPECT_EQ(hex_text(0xAF, HexCase::Upper), "AF");
  EXPECT_EQ(hex_text(0x5, HexCase::Upper, 2), "05");
  EXPECT_EQ(hex_text(0x1F, HexCase::Lower, 4), "001f");
  EXPECT_EQ(hex_text(0x2000123, HexCase::Upper, 8), "02000123");
  EXPECT_EQ(hex_text(0x123456789, HexCase::Upper, 8), "123456789");  // the width is a minimum
  EXPECT_EQ(hex_text(0, HexCase::Lower, 0), "0");
  EXPECT_EQ(hex_text(std::numeric_limits<std::uint64_t>::max(), HexCase::Upper),
            "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(hex_text(0xFEDCBA9876543210), "fedcba9876543210");
}

// Reading goes from left to right and the first fault decides the message. In
// "99999999999999999999x" the number overflows before the x is reached, while in
// "1x99999999999999999999" the x comes first. One leading plus is accepted; a minus or surrounding
// space counts as an invalid digit.
TEST(ParseDecimalU64, ValuesAndTheFirstFaultFromTheLeft) {
  struct Case {
    std::string_view text;
    std::uint64_t value;
    // Rows with an error leave value at 0, and the loop does not compare it.
    std::string_view error;  ///< empty when the text reads
  };
  const Case cases[] = {
      {"0", 0, ""},
      {"+42", 42, ""},
      {"007", 7, ""},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max(), ""},
      {"", 0, "cannot parse integer from empty string"},
      {"+", 0, "invalid digit found in string"},
      {"-1", 0, "invalid digit found in string"},
      {"++1", 0, "invalid digit found in string"},
      {" 1", 0, "invalid digit found in string"},
      {"1 ", 0, "invalid digit found in string"},
      {"18446744073709551616", 0, "number too large to fit in target type"},
      {"99999999999999999999x", 0, "number too large to fit in target type"},
      {"1x99999999999999999999", 0, "invalid digit found in string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto got = checkrun::parse_decimal_u64(c.text);
    if (c.error.empty()) {
      // ASSERT returns from the whole test, so a failure here also skips the remaining rows; it
      // must come before the dereference below.
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(*got, c.value);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

TEST(Trim, AsciiWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(checkrun::trim(""), "");
  EXPECT_EQ(checkrun::trim(" \t\n\v\f\r"), "");
  EXPECT_EQ(checkrun::trim("\t a b \r\n"), "a b");
  EXPECT_EQ(checkrun::trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break space stays
}

// A run of white space counts as one separator and the ends yield nothing, so blank text gives no
// words at all.
TEST(SplitWords, RunsBetweenWhiteSpace) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(checkrun::split_words(""), Words{});
  EXPECT_EQ(checkrun::split_words(" \t\n "), Words{});
  EXPECT_EQ(checkrun::split_words("a"), Words{"a"});
  EXPECT_EQ(checkrun::split_words("  36 25 0:32 / /sys\t-\vcgroup2\n"),
            (Words{"36", "25", "0:32", "/", "/sys", "-", "cgroup2"}));
}

// Unlike split_words, this keeps empty pieces: n separators always give n + 1 pieces, so empty
// text gives one empty piece and "rw,cpu," gives three.
TEST(Split, OnePieceMoreThanSeparators) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(checkrun::split("", ','), Pieces{""});
  EXPECT_EQ(checkrun::split("a", ','), Pieces{"a"});
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(checkrun::split("rw,cpu,", ','), (Pieces{"rw", "cpu", ""}));
  EXPECT_EQ(checkrun::split(",,", ','), (Pieces{"", "", ""}));
}

}  // namespace
