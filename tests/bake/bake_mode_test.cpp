// BakeMode: accepted names, labels, debug names and the unknown-name message.
#include "lib/bake_mode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace scenery {
namespace {

// One row of the name table. An empty `want` means the name must be refused; the expected error
// text is then built from `input`, so a row needs no third field.
struct ModeCase {
  std::string_view input;
  std::optional<BakeMode> want;
};

// The three accepted forms of the first mode differ only in the separator: hyphen, underscore or
// none. The near misses pin that letter case, a space as separator, surrounding blanks and a
// trailing newline are not forgiven.
const ModeCase MODE_CASES[] = {
    {"ace-compat", BakeMode::AceCompat},
    {"ace_compat", BakeMode::AceCompat},
    {"acecompat", BakeMode::AceCompat},
    {"strict", BakeMode::Strict},
    {"loose", std::nullopt},
    {"AceCompat", std::nullopt},
    {"Strict", std::nullopt},
    {"STRICT", std::nullopt},
    {"Ace-Compat", std::nullopt},
    {" strict", std::nullopt},
    {"strict ", std::nullopt},
    {"", std::nullopt},
    {"ace compat", std::nullopt},
    {"ace-compat\n", std::nullopt},
};

// Exact, case-sensitive names; anything else quotes the input as passed.
TEST(BakeModeFromStr, MatchesTable) {
  for (const ModeCase& c : MODE_CASES) {
    SCOPED_TRACE(std::string{c.input});
    auto got = BakeMode::from_str(c.input);
    // ASSERT leaves the test on a mismatch, so below, `*c.want` is read only when it holds a mode.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(got.error(), "unknown BakeMode `" + std::string{c.input} +
                                 "` (expected `ace-compat` or `strict`)");
    }
  }
}

// Labels, debug names, and labels that parse back to their mode.
TEST(BakeModeLabel, RoundTrips) {
  EXPECT_EQ(bake_mode_label(BakeMode::AceCompat), "ace-compat");
  EXPECT_EQ(bake_mode_label(BakeMode::Strict), "strict");
  EXPECT_EQ(BakeMode(BakeMode::AceCompat).debug_name(), "AceCompat");
  EXPECT_EQ(BakeMode(BakeMode::Strict).debug_name(), "Strict");
  // Ties both directions together: a label changed to a spelling that from_str refuses fails here.
  for (BakeMode mode : {BakeMode(BakeMode::AceCompat), BakeMode(BakeMode::Strict)}) {
    auto parsed = BakeMode::from_str(bake_mode_label(mode));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, mode);
  }
  EXPECT_NE(BakeMode(BakeMode::AceCompat), BakeMode(BakeMode::Strict));
}

}  // namespace
}  // namespace scenery
