// JUnit text: attribute escaping and CDATA wrapping, byte for byte and read back.
#include "runner/report/xml_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/report/escape_readers.hpp"

namespace checkrun {
namespace {

// Checks the two JUnit text encoders against tables, then reads their output back with the test
// readers, so each row covers both the exact bytes and their meaning. Attribute text can lose
// information, since characters XML cannot carry become the replacement character; its rows
// therefore state separately what is read. CDATA rows are expected to come back unchanged.
struct AttributeCase {
  std::string_view bytes;
  std::string_view written;
  std::string_view read;  ///< what a parser gives back
};

const AttributeCase ATTRIBUTE_CASES[] = {
    {"demo::echo_read_word32_rejects_decimal", "demo::echo_read_word32_rejects_decimal",
     "demo::echo_read_word32_rejects_decimal"},
    {"a\"b", "a&#x22;b", "a\"b"},
    {"x & y", "x &#x26; y", "x & y"},
    {"std::vector<char>", "std::vector&#x3C;char&#x3E;", "std::vector<char>"},
    {"line\nnext", "line&#xA;next", "line\nnext"},
    {"cr\rtab\t", "cr&#xD;tab&#x9;", "cr\rtab\t"},
    {"it's", "it's", "it's"},
    {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
    // XML cannot carry these at all, not even as references: they take their debug forms.
    {"a\x01"
     "b\x1B",
     "a\\u{1}b\\u{1b}", "a\\u{1}b\\u{1b}"},
    {std::string_view("\0x\x1F", 3), "\\0x\\u{1f}", "\\0x\\u{1f}"},
    {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\\u{fffe}\\u{ffff}\xEF\xBF\xBD",
     "\\u{fffe}\\u{ffff}\xEF\xBF\xBD"},
    {"\x7F\xC2\x85", "\x7F\xC2\x85", "\x7F\xC2\x85"},
    {"bad\xFF", "bad\xEF\xBF\xBD", "bad\xEF\xBF\xBD"},
};

TEST(XmlAttributeText, EscapesAsCharacterReferences) {
  for (const AttributeCase& c : ATTRIBUTE_CASES) {
    SCOPED_TRACE(std::string(c.written));
    const std::string written = xml_attribute_text(c.bytes);
    EXPECT_EQ(written, c.written);
    const auto read = testing::read_attribute_text(written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.read);
  }
}

struct CdataCase {
  std::string_view text;
  std::string_view wrapped;
};

// A section ends at the first ]]>, so that sequence is cut between ]] and >: a]]>b becomes one
// section ending in a]] and one starting with >b. A <? is cut in the same way, and line feeds
// stand between sections as references.
const CdataCase CDATA_CASES[] = {
    {"", "<![CDATA[]]>"},
    {"plain", "<![CDATA[plain]]>"},
    {"abc\n", "<![CDATA[abc]]>&#xA;<![CDATA[]]>"},
    {"a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"},
    {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
    {"\n\n\n", "<![CDATA[]]>&#xA;&#xA;&#xA;<![CDATA[]]>"},
    {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
    {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
    {"]]>\n<?", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[<]]><![CDATA[?]]>"},
    {"cr\r\n", "<![CDATA[cr\r]]>&#xA;<![CDATA[]]>"},
    {"&amp; <b>", "<![CDATA[&amp; <b>]]>"},
    {"\nthread 'x' failed at f:1:2:\nboom\n",
     "<![CDATA[]]>&#xA;<![CDATA[thread 'x' failed at f:1:2:]]>&#xA;<![CDATA[boom]]>&#xA;"
     "<![CDATA[]]>"},
    // The text's own "<![CDATA[" before a line feed is kept: only the empty sections the
    // wrapping makes between two line feeds are left out.
    {"<![CDATA[\nx", "<![CDATA[<![CDATA[]]>&#xA;<![CDATA[x]]>"},
    {"<![CDATA[]]>", "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>"},
};

TEST(CdataWrap, SplitsAndJoinsSections) {
  for (const CdataCase& c : CDATA_CASES) {
    SCOPED_TRACE(std::string(c.text));
    const std::string wrapped = cdata_wrap(c.text);
    EXPECT_EQ(wrapped, c.wrapped);
    const auto back = testing::read_cdata_text(wrapped);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.text);
  }
}

// Colour codes and other characters XML cannot carry, printed by the code under test, take
// their debug forms; a parser reads those back.
const AttributeCase ESCAPED_CDATA_CASES[] = {
    {"\x1B[31mred\x1B[0m\n", "<![CDATA[\\u{1b}[31mred\\u{1b}[0m]]>&#xA;<![CDATA[]]>",
     "\\u{1b}[31mred\\u{1b}[0m\n"},
    {std::string_view("nul\0\x01\x08\x0B\x0C\tok", 11),
     "<![CDATA[nul\\0\\u{1}\\u{8}\\u{b}\\u{c}\tok]]>", "nul\\0\\u{1}\\u{8}\\u{b}\\u{c}\tok"},
    {"\xEF\xBF\xBF]]>", "<![CDATA[\\u{ffff}]]]]><![CDATA[>]]>", "\\u{ffff}]]>"},
};

TEST(CdataWrap, WritesWhatXmlCannotCarryInDebugForms) {
  for (const AttributeCase& c : ESCAPED_CDATA_CASES) {
    SCOPED_TRACE(std::string(c.written));
    const std::string wrapped = cdata_wrap(c.bytes);
    EXPECT_EQ(wrapped, c.written);
    const auto back = testing::read_cdata_text(wrapped);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.read);
  }
}

}  // namespace
}  // namespace checkrun
