// Lossy UTF-8 decoding: one replacement character per maximal ill-formed subpart.
#include "runner/report/text_decode.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace checkrun {
namespace {

// Decodes each row's bytes and compares the result with the expected text; label only names the
// row in a failure. The replacement character is EF BF BD in UTF-8, and the number of them shows
// where one ill-formed part ends. A cut E2 82 is a valid beginning and gives one, while E0 80 80
// gives three because 80 cannot follow E0.
struct DecodeCase {
  const char* label;
  std::string_view bytes;
  std::string_view text;
};

// The row with a NUL passes its length, since a view made from a bare literal would stop there. A
// literal is split before A because the letter would otherwise extend the hex escape.
const DecodeCase DECODE_CASES[] = {
    {"empty", "", ""},
    {"nul passes", std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    {"ascii with controls", "a\tb\n\x01\x7F", "a\tb\n\x01\x7F"},
    {"two three four byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"lone continuation", "a\x80z", "a\xEF\xBF\xBDz"},
    {"two continuations", "\x80\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"overlong lead C0", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"lead past range F5", "\xF5\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"byte FF", "\xFF", "\xEF\xBF\xBD"},
    {"cut three byte then ascii",
     "\xE2\x82"
     "A",
     "\xEF\xBF\xBD"
     "A"},
    {"cut four byte at end", "\xF0\x9F\x98", "\xEF\xBF\xBD"},
    {"overlong three byte", "\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"F0 with low second", "\xF0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"cut sequence then valid", "\xE2\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
    {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
};

TEST(DecodeUtf8Lossy, ReplacesEachMaximalSubpart) {
  for (const DecodeCase& c : DECODE_CASES) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace checkrun
