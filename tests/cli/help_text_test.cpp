// Tests of the help text: the whole text against its golden file and the entry layout rules.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <checkrun/checkrun.hpp>

#include "runner/cli/option_table.hpp"
#include "tests/support/golden.hpp"

namespace checkrun {
namespace {

// The whole help text, byte for byte. SCENERY_UPDATE_GOLDEN=1 rewrites the file for review.
TEST(HelpText, MatchesGoldenFile) {
  EXPECT_TRUE(testsupport::matches_golden("help.txt", help_text("scenery-bake", "SCENERY")));
}

// The program name appears only in the usage line.
TEST(HelpText, NamesTheProgramInTheUsageLine) {
  const std::string text = help_text("...");
  EXPECT_TRUE(text.starts_with("Usage: ... [OPTIONS] [FILTERS...]\n\nOptions:\n"));
  EXPECT_EQ(text.substr(text.find('\n')), help_text("x").substr(help_text("x").find('\n')));
}

// The deprecated --nocapture is accepted but never listed.
TEST(HelpText, LeavesOutTheDeprecatedNoCapture) {
  EXPECT_EQ(help_text("p").find("--nocapture"), std::string::npos);
  EXPECT_FALSE(option_spec(OptionId::NoCaptureDeprecated).listed);
  EXPECT_EQ(option_spec(OptionId::NoCaptureDeprecated).description,
            "Deprecated, use `--no-capture`");
}

// Every row of the table sits at the index of its id, so lookups by id are sound.
TEST(OptionTable, IsIndexedById) {
  const auto table = option_table();
  ASSERT_EQ(table.size(), OPTION_COUNT);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(table[i].id), i) << table[i].display_name();
  }
}

struct EntryCase {
  std::string_view label;
  OptionSpec option;
  std::string_view want;
};

// Layout of one entry: names padded to 24 columns, or a line break when they reach it, and the
// description filled greedily into rows of at most 54 characters.
TEST(HelpEntry, FollowsTheLayoutRules) {
  const EntryCase cases[] = {
      {"short and long name: ten spaces after --help up to column 24",
       {OptionId::Help, "help", 'h', "", "Display this message", true},
       "    -h, --help          Display this message\n"},
      {"short name with a hint fills 23 columns, padded with one space",
       {OptionId::Unstable, "", 'Z', "unstable-options", "Enable", true},
       "    -Z unstable-options Enable\n"},
      {"long name only: four spaces stand in for the short name",
       {OptionId::Ignored, "ignored", '\0', "", "Run only ignored tests", true},
       "        --ignored       Run only ignored tests\n"},
      {"names reaching column 24 break the line and keep the space after the name",
       {OptionId::IncludeIgnored, "include-ignored", '\0', "", "Run", true},
       "        --include-ignored \n                        Run\n"},
      {"names of exactly 24 columns also break the line",
       {OptionId::Logfile, "abcdefghijkl", '\0', "X", "d", true},
       "        --abcdefghijkl X\n                        d\n"},
      {"names of 23 columns stay on the line",
       {OptionId::Logfile, "abcdefghijk", '\0', "X", "d", true},
       "        --abcdefghijk X d\n"},
      {"a row holds at most 54 characters",
       {OptionId::Test, "t", '\0', "",
        "123456789 123456789 123456789 123456789 123456789 1234 next", true},
       "        --t             123456789 123456789 123456789 123456789 123456789 1234\n"
       "                        next\n"},
      {"a word longer than 54 characters stands alone",
       {OptionId::Test, "t", '\0', "",
        "x a234567890123456789012345678901234567890123456789012345 y", true},
       "        --t             x\n"
       "                        a234567890123456789012345678901234567890123456789012345\n"
       "                        y\n"},
      {"stored lines start new rows; runs of white space become one space",
       {OptionId::Color, "c", '\0', "", "first:\nauto   = one;\nnever  = two", true},
       "        --c             first:\n"
       "                        auto = one;\n"
       "                        never = two\n"},
      {"surrounding white space is trimmed and lines without words give no row",
       {OptionId::ReportTime, "r", '\0', "", "  \n Show.\n\n   \nMore. \n ", true},
       "        --r             Show.\n"
       "                        More.\n"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(help_entry(c.option), c.want);
  }
}

// The "Test Attributes:" entries show descriptor initialisers that compile as written: each one
// is built here and its source text must appear as an entry of the help text.
// g++ 12 warns about the members these initialisers leave out (those without a default member
// initialiser), though they are value-initialised all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define SCENERY_SHOWN_DESCRIPTOR(...) \
  std::pair<CheckDescriptor, std::string_view> { CheckDescriptor __VA_ARGS__, #__VA_ARGS__ }

void f() {}
void b() {}
void g() {}
void h() {}

TEST(HelpText, AttributeEntriesAreValidDescriptors) {
  const std::pair<CheckDescriptor, std::string_view> shown[] = {
      SCENERY_SHOWN_DESCRIPTOR({.name = "tests::f", .entry = f}),
      SCENERY_SHOWN_DESCRIPTOR({.name = "benches::b", .bench = true, .entry = b}),
      SCENERY_SHOWN_DESCRIPTOR({.name = "tests::g", .should_fail = ShouldFail::Yes, .entry = g}),
      SCENERY_SHOWN_DESCRIPTOR({.name = "tests::h", .ignore = true, .entry = h}),
  };
  const std::string text = help_text("p");
  const std::string attributes = text.substr(text.find("Test Attributes:\n\n"));
  for (const auto& [descriptor, source] : shown) {
    SCOPED_TRACE(source);
    EXPECT_NE(attributes.find("\n    " + std::string(source) + "\n"), std::string::npos);
    EXPECT_NE(descriptor.entry, nullptr);
  }
  EXPECT_TRUE(shown[1].first.bench);
  EXPECT_EQ(shown[2].first.should_fail, ShouldFail::Yes);
  EXPECT_TRUE(shown[3].first.ignore);
  EXPECT_TRUE(text.ends_with(".\n"));
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace checkrun
