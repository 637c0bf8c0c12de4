// The one UTF-8 reader: validity of whole texts, and what one step decodes and takes.
#include "lib/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using checkrun::decode_utf8;
using checkrun::is_valid_utf8;
using checkrun::valid_utf8_prefix;

struct Utf8Case {
  std::string_view bytes;
  bool valid;
};

const Utf8Case UTF8_CASES[] = {
    {"", true},
    {"plain ascii", true},
    {"\xC2\x80", true},
    {"\xDF\xBF", true},
    {"\xE0\xA0\x80", true},
    {"\xED\x9F\xBF", true},       // U+D7FF
    {"\xEE\x80\x80", true},       // U+E000
    {"\xEF\xBB\xBF", true},       // U+FEFF
    {"\xF0\x90\x80\x80", true},   // U+10000
    {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
    {"\x80", false},              // lone continuation
    {"\xC0\x80", false},          // overlong NUL
    {"\xC1\xBF", false},          // overlong
    {"\xE0\x9F\xBF", false},      // overlong
    {"\xED\xA0\x80", false},      // surrogate U+D800
    {"\xED\xBF\xBF", false},      // surrogate U+DFFF
    {"\xF0\x8F\xBF\xBF", false},  // overlong
    {"\xF4\x90\x80\x80", false},  // above U+10FFFF
    {"\xF5\x80\x80\x80", false},
    {"\xFF", false},
    {"\xC2", false},          // truncated
    {"\xE2\x82", false},      // truncated
    {"\xF0\x9F\x98", false},  // truncated
    {"\xC2\x41", false},      // bad continuation
    {"\xE2\x82\x41", false},
    {"\xF0\x9F\x98\x41", false},  // bad last continuation
    {"a\xF0\x9F\x98\x80z", true},
};

// Overlongs, surrogates, values past U+10FFFF and truncated sequences are refused.
TEST(IsValidUtf8, MatchesTable) {
  for (const Utf8Case& c : UTF8_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string{c.bytes}));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

struct DecodeCase {
  std::string_view bytes;
  bool well_formed;
  char32_t code_point;
  std::size_t length;  ///< the sequence, or the maximal ill-formed subpart
};

// Code points at the edges of each length, and how much of a broken sequence one step takes:
// the lead and the continuation bytes that fit, never the byte that breaks it off.
TEST(DecodeUtf8, CodePointsAndLengthsTaken) {
  const DecodeCase cases[] = {
      {"A", true, U'A', 1},
      {std::string_view("\0", 1), true, 0, 1},
      {"\x7F", true, 0x7F, 1},
      {"\xC2\x80z", true, 0x80, 2},
      {"\xDF\xBF", true, 0x7FF, 2},
      {"\xE0\xA0\x80", true, 0x800, 3},
      {"\xED\x9F\xBF", true, 0xD7FF, 3},
      {"\xEF\xBF\xBF", true, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", true, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
      {"\x80\x80", false, 0, 1},          // a continuation byte cannot start
      {"\xC0\x80", false, 0, 1},          // nor can an overlong-only lead
      {"\xF5\x80", false, 0, 1},          // nor a lead past U+10FFFF
      {"\xE0\x9F\xBF", false, 0, 1},      // overlong: the second byte breaks it off
      {"\xED\xA0\x80", false, 0, 1},      // surrogate
      {"\xF4\x90\x80\x80", false, 0, 1},  // above U+10FFFF
      {"\xE2\x82", false, 0, 2},          // truncated at the end of the text
      {"\xE2\x82\x41", false, 0, 2},      // cut short before a new character
      {"\xF0\x9F\x98", false, 0, 3},
      {"\xF0\x9F\x98\x41", false, 0, 3},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string{c.bytes}));
    const checkrun::Utf8Sequence got = decode_utf8(c.bytes);
    EXPECT_EQ(got.well_formed, c.well_formed);
    EXPECT_EQ(got.length, c.length);
    if (c.well_formed) {
      EXPECT_EQ(static_cast<std::uint32_t>(got.code_point),
                static_cast<std::uint32_t>(c.code_point));
    }
  }
}

TEST(ValidUtf8Prefix, StopsBeforeTheFirstIllFormedSequence) {
  EXPECT_EQ(valid_utf8_prefix(""), 0u);
  EXPECT_EQ(valid_utf8_prefix("abc"), 3u);
  EXPECT_EQ(valid_utf8_prefix("ab\xC3\xA9\xFF"
                              "cd"),
            4u);
  EXPECT_EQ(valid_utf8_prefix("ab\xE2\x82"), 2u);  // a truncated tail is not counted
  EXPECT_EQ(valid_utf8_prefix("\xC0\x80"
                              "abc"),
            0u);
}

}  // namespace
