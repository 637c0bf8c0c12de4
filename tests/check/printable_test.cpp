// The printable-character rule: the debug form of one code point of each general category, and
// the generated table against the Unicode Character Database installed on this machine.
#include "runner/base/printable.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace checkrun {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  const auto cp = static_cast<std::uint32_t>(c);
  const auto byte = [&](std::uint32_t v) {
    out += static_cast<char>(static_cast<unsigned char>(v));
  };
  if (cp < 0x80) {
    byte(cp);
  } else if (cp < 0x800) {
    byte(0xC0 | (cp >> 6));
    byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    byte(0xE0 | (cp >> 12));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  } else {
    byte(0xF0 | (cp >> 18));
    byte(0x80 | ((cp >> 12) & 0x3F));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  }
  return out;
}

struct CategorySample {
  const char* category;
  char32_t code_point;
  const char* escaped;  ///< the debug form's inside when escaped, nullptr when shown as it is
};

// One code point of every general category; surrogates (Cs) cannot be encoded and are asked
// of the rule directly below.
TEST(Printable, DebugFormOfEachGeneralCategory) {
  const CategorySample samples[] = {
      {"Lu", U'\u00C9', nullptr},     {"Ll", U'\u00E9', nullptr},
      {"Lt", U'\u01C5', nullptr},     {"Lm", U'\u02B0', nullptr},
      {"Lo", U'\u05D0', nullptr},     {"Mn", U'\u0301', nullptr},
      {"Mc", U'\u0903', nullptr},     {"Me", U'\u20DD', nullptr},
      {"Nd", U'\u0661', nullptr},     {"Nl", U'\u2160', nullptr},
      {"No", U'\u00B2', nullptr},     {"Pc", U'\u203F', nullptr},
      {"Pd", U'\u2013', nullptr},     {"Ps", U'\u300C', nullptr},
      {"Pe", U'\u300D', nullptr},     {"Pi", U'\u00AB', nullptr},
      {"Pf", U'\u00BB', nullptr},     {"Po", U'\u00B6', nullptr},
      {"Sm", U'\u00D7', nullptr},     {"Sc", U'\u20AC', nullptr},
      {"Sk", U'\u02C2', nullptr},     {"So", U'\u00A9', nullptr},
      {"Zs space", U' ', nullptr},    {"Zs", U'\u00A0', "\\u{a0}"},
      {"Zs", U'\u3000', "\\u{3000}"}, {"Zl", U'\u2028', "\\u{2028}"},
      {"Zp", U'\u2029', "\\u{2029}"}, {"Cc", U'\u0085', "\\u{85}"},
      {"Cf", U'\u2066', "\\u{2066}"}, {"Cf", U'\u061C', "\\u{61c}"},
      {"Cf", U'\uFFF9', "\\u{fff9}"}, {"Cf", U'\U000E0001', "\\u{e0001}"},
      {"Co", U'\uE000', "\\u{e000}"}, {"Co", U'\U00100000', "\\u{100000}"},
      {"Cn", U'\u0378', "\\u{378}"},  {"Cn", U'\U0010FFFF', "\\u{10ffff}"},
  };
  for (const CategorySample& s : samples) {
    SCOPED_TRACE(s.category);
    const std::string text = utf8(s.code_point);
    const std::string inside = s.escaped != nullptr ? s.escaped : text;
    EXPECT_EQ(detail::quoted_text("<" + text + ">"), "\"<" + inside + ">\"");
  }
  EXPECT_FALSE(is_printable(0xD800));
  EXPECT_FALSE(is_printable(0xDFFF));
  EXPECT_FALSE(is_printable(0x110000));
}

/// The general category of every code point of UnicodeData.txt; absent ones are Cn.
std::map<char32_t, std::string> read_categories(std::istream& in) {
  std::map<char32_t, std::string> categories;
  std::string line;
  char32_t range_start = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, ';');) fields.push_back(f);
    if (fields.size() < 3) continue;
    const auto cp = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
    if (fields[1].ends_with(", First>")) {
      range_start = cp;
      continue;
    }
    const char32_t first = fields[1].ends_with(", Last>") ? range_start : cp;
    for (char32_t c = first; c <= cp; ++c) categories[c] = fields[2];
  }
  return categories;
}

// Every code point, U+0000 to U+10FFFF, against the categories of the installed database.
TEST(Printable, TableAgreesWithTheUnicodeDatabase) {
  std::ifstream data("/usr/share/unicode/UnicodeData.txt");
  ASSERT_TRUE(data) << "UnicodeData.txt is missing (install unicode-data: scripts/deps.sh --tests)";
  const std::map<char32_t, std::string> categories = read_categories(data);
  std::map<std::string, std::size_t> checked;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const auto found = categories.find(c);
    const std::string category = found != categories.end() ? found->second : "Cn";
    const bool printable = c == U' ' || (category[0] != 'C' && category[0] != 'Z');
    ASSERT_EQ(is_printable(c), printable)
        << "U+" << std::hex << static_cast<std::uint32_t>(c) << " of category " << category
        << " (the table comes from another Unicode version? run scripts/gen_printable_table.sh)";
    ++checked[category];
  }
  EXPECT_EQ(checked.size(), 30u);  // every general category was met
}

}  // namespace
}  // namespace checkrun
