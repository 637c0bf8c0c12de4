// The order of a program's checks, and the names it refuses before anything runs.
#include "runner/check/registration.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/check/shared_checks.hpp"

// Checks of this program, registered to show what their options make of them; never run.
CHECKRUN_CHECK(plain_unit) {}
CHECKRUN_CHECK(soak, checkrun::integration) {}
// This check and the next give the same two options in opposite order. Both must come out as
// ignored integration checks with the reason "no rig", so neither option may overwrite what the
// other has set.
CHECKRUN_CHECK(soak_ignored, checkrun::integration, checkrun::ignored("no rig")) {}
CHECKRUN_CHECK(ignored_soak, checkrun::ignored("no rig"), checkrun::integration) {}
// Without a reason in brackets the check is ignored all the same, and its ignore message stays
// unset rather than becoming an empty string.
CHECKRUN_CHECK(ignored_plainly, checkrun::ignored) {}
// The label of a row becomes the last part of its check's name: the one row below gives
// `registration_test::rows::first`.
struct Row {
  const char* label;
};
const Row ROWS[] = {{"first"}};
CHECKRUN_CASES(rows, ROWS, row) { static_cast<void>(row); }
CHECKRUN_CHECK(tagged, checkrun::tags("slow", "net")) {}
// Tags from separate `tags` options add up in the order written, across the options between them:
// the expected list is "slow", "x-1".
CHECKRUN_CHECK(ignored_tagged, checkrun::ignored("later"), checkrun::tags("slow"),
               checkrun::integration, checkrun::tags("x-1")) {}
// The options of a table of cases follow the row variable and hold for the check of each row.
CHECKRUN_CASES(tagged_rows, ROWS, row, checkrun::tags("table"), checkrun::ignored) {
  static_cast<void>(row);
}

namespace checkrun {
namespace {

// Builds a descriptor with just a name and a position. Path and column are fixed, so a message
// about `check_at(name, 7)` must point to `checks/names.cpp:7:1`; the expected texts below rely on
// this.
CheckDescriptor check_at(std::string name, std::size_t line) {
  CheckDescriptor check;
  check.name = std::move(name);
  check.source_path = "checks/names.cpp";
  check.start_line = line;
  check.start_col = 1;
  return check;
}

// Bytes compare as unsigned values: `B` (0x42) comes before `a` (0x61), and `z` (0x7A) before the
// 0xC3 that starts the accented letter. A comparison as signed chars would put 0xC3 first.
TEST(SortedChecks, ByteOrderOfNames) {
  const auto sorted = sorted_checks(
      {check_at("b::x", 1), check_at("a::\xC3\xA9", 2), check_at("a::z", 3), check_at("B::y", 4)});
  ASSERT_TRUE(sorted.has_value()) << sorted.error();
  std::vector<std::string> names;
  for (const CheckDescriptor& check : *sorted) names.push_back(check.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B::y", "a::z", "a::\xC3\xA9", "b::x"}));
}

struct NameCase {
  std::string_view name;
  std::string_view message;  ///< empty when the name is text
};

const NameCase NAME_CASES[] = {
    {"names::plain", ""},
    {"names::caf\xC3\xA9 \xE2\x9C\x93", ""},
    {"names::bad\xFF",
     "the check at checks/names.cpp:7:1 is named \"names::bad\\xFF\", which is not text: a name "
     "is UTF-8 without control characters"},
    {"names::cut\xE2\x82",
     "the check at checks/names.cpp:7:1 is named \"names::cut\\xE2\\x82\", "
     "which is not text: a name is UTF-8 without control characters"},
    {"names::line\nfeed",
     "the check at checks/names.cpp:7:1 is named \"names::line\\nfeed\", "
     "which is not text: a name is UTF-8 without control characters"},
    {"names::esc\x1B[0m",
     "the check at checks/names.cpp:7:1 is named \"names::esc\\u{1b}[0m\", "
     "which is not text: a name is UTF-8 without control characters"},
    {"names::del\x7F",
     "the check at checks/names.cpp:7:1 is named \"names::del\\u{7f}\", which "
     "is not text: a name is UTF-8 without control characters"},
    {"names::c1\xC2\x85",
     "the check at checks/names.cpp:7:1 is named \"names::c1\\u{85}\", "
     "which is not text: a name is UTF-8 without control characters"},
    {std::string_view("names::nul\0", 11),
     "the check at checks/names.cpp:7:1 is named \"names::nul\\0\", which is not text: a name is "
     "UTF-8 without control characters"},
};

TEST(SortedChecks, RefusesNamesThatAreNotText) {
  for (const NameCase& c : NAME_CASES) {
    SCOPED_TRACE(std::string(c.name));
    const auto sorted =
        sorted_checks({check_at("names::fine", 3), check_at(std::string(c.name), 7)});
    if (c.message.empty()) {
      EXPECT_TRUE(sorted.has_value()) << sorted.error();
    } else {
      ASSERT_FALSE(sorted.has_value());
      EXPECT_EQ(sorted.error(), c.message);
    }
  }
}

TEST(SortedChecks, NamesBothPlacesOfATwin) {
  const auto sorted = sorted_checks({check_at("a::twin", 3), check_at("a::twin", 9)});
  ASSERT_FALSE(sorted.has_value());
  EXPECT_EQ(sorted.error(),
            "two checks are named `a::twin`: one at checks/names.cpp:3:1, one at "
            "checks/names.cpp:9:1");
}

// What one registered check should look like. `reason` is optional so that a check ignored without
// a message differs from one with an empty message, and `tags` defaults to none so that most rows
// can leave it out.
struct OptionCase {
  std::string_view name;
  CheckKind kind;
  bool ignore;
  std::optional<std::string> reason;
  std::vector<std::string> tags = {};
};

TEST(RegisteredChecks, TakeTheirKindAndIgnoringFromTheirOptionsInAnyOrder) {
  const OptionCase cases[] = {
      {"registration_test::plain_unit", CheckKind::Unit, false, std::nullopt},
      {"registration_test::soak", CheckKind::Integration, false, std::nullopt},
      {"registration_test::soak_ignored", CheckKind::Integration, true, "no rig"},
      {"registration_test::ignored_soak", CheckKind::Integration, true, "no rig"},
      {"registration_test::ignored_plainly", CheckKind::Unit, true, std::nullopt},
      {"registration_test::rows::first", CheckKind::Unit, false, std::nullopt},
      {"registration_test::tagged", CheckKind::Unit, false, std::nullopt, {"slow", "net"}},
      {"registration_test::ignored_tagged", CheckKind::Integration, true, "later", {"slow", "x-1"}},
      {"registration_test::tagged_rows::first", CheckKind::Unit, true, std::nullopt, {"table"}},
  };
  // The list also holds checks from other files of this program, such as those of the shared
  // header, so each one is looked up by its full name and not by position.
  const std::vector<CheckDescriptor> checks = registered_checks();
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto found = std::find_if(checks.begin(), checks.end(),
                                    [&](const CheckDescriptor& d) { return d.name == c.name; });
    // Stops the test before `found` is dereferenced, should a name be missing.
    ASSERT_NE(found, checks.end());
    EXPECT_EQ(found->kind, c.kind);
    EXPECT_EQ(found->ignore, c.ignore);
    EXPECT_EQ(found->ignore_message, c.reason);
    EXPECT_EQ(found->tags, c.tags);
  }
}

// A tag is a word of letters, digits, `_` and `-`; any other stops the program before anything
// runs, as does a check with more tags than it may carry.
TEST(SortedChecks, RefusesTagsThatAreNotWords) {
  struct TagCase {
    std::vector<std::string> tags;
    std::string_view message;  ///< empty when every tag is a word
  };
  // The empty tag counts as no word. An accented letter is refused too, though it is valid UTF-8,
  // and the message shows it unescaped. Eight tags pass and nine do not, which fixes the limit
  // from both sides.
  const TagCase cases[] = {
      {{"slow", "net-2", "A_b", "9"}, ""},
      {{"slow", ""},
       "the check `t::x` at checks/names.cpp:7:1 has the tag \"\", which is not a word: a tag is "
       "letters, digits, `_` and `-`"},
      {{"two words"},
       "the check `t::x` at checks/names.cpp:7:1 has the tag \"two words\", which is not a word: "
       "a tag is letters, digits, `_` and `-`"},
      {{"@slow"},
       "the check `t::x` at checks/names.cpp:7:1 has the tag \"@slow\", which is not a word: a "
       "tag is letters, digits, `_` and `-`"},
      {{"caf\xC3\xA9"},
       "the check `t::x` at checks/names.cpp:7:1 has the tag \"caf\xC3\xA9\", which is not a "
       "word: a tag is letters, digits, `_` and `-`"},
      {{"a", "b", "c", "d", "e", "f", "g", "h"}, ""},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i"},
       "the check `t::x` at checks/names.cpp:7:1 carries more than 8 tags, the most a check may "
       "carry"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.message);
    CheckDescriptor check = check_at("t::x", 7);
    check.tags = c.tags;
    const auto sorted = sorted_checks({check_at("t::fine", 3), check});
    if (c.message.empty()) {
      EXPECT_TRUE(sorted.has_value()) << sorted.error();
    } else {
      ASSERT_FALSE(sorted.has_value());
      EXPECT_EQ(sorted.error(), c.message);
    }
  }
}

// Nine tags over two options: the ninth is kept, so that the program stops at start.
TEST(CheckOption, KeepsOneTagTooManyForTheRunnerToReport) {
  // Ten tags are given but the count stops at nine: "i" sits at index 8, one past the allowed
  // eight, and "j" is not counted. One extra is enough for `sorted_checks` to see that the limit
  // was passed.
  constexpr CheckOption option{tags("a", "b", "c", "d", "e", "f", "g", "h"), tags("i", "j")};
  static_assert(option.tag_count == MAX_CHECK_TAGS + 1);
  EXPECT_EQ(std::string_view(option.tags[MAX_CHECK_TAGS]), "i");
}

TEST(ProgramChecks, HandWrittenChecksKeepTheKindTheySet) {
  std::vector<CheckDescriptor> hand(3);
  // The kind is left alone here, so the loop below expects the descriptor's default kind to come
  // back unchanged.
  hand[0].name = "hand::unknown";
  hand[1].name = "hand::documentation";
  hand[1].kind = CheckKind::Documentation;
  hand[2].name = "hand::integration";
  hand[2].kind = CheckKind::Integration;
  const std::vector<CheckDescriptor> checks = program_checks(hand);
  for (const CheckDescriptor& want : hand) {
    const auto found = std::find_if(checks.begin(), checks.end(),
                                    [&](const CheckDescriptor& d) { return d.name == want.name; });
    ASSERT_NE(found, checks.end()) << want.name;
    EXPECT_EQ(found->kind, want.kind) << want.name;
  }
}

TEST(RegisteredChecks, AHeaderIncludedByTwoFilesRegistersItsChecksOnceUnderItsStem) {
  const std::vector<CheckDescriptor> checks = registered_checks();
  for (std::string_view name : {"shared_checks::capacity_one", "shared_checks::sizes::first",
                                "shared_checks::sizes::second", "elsewhere::own"}) {
    // The count must be exactly one: zero would mean that the header's check was lost, two that
    // the copies from both source files were not merged.
    EXPECT_EQ(std::count_if(checks.begin(), checks.end(),
                            [&](const CheckDescriptor& d) { return d.name == name; }),
              1)
        << name;
  }
  // The file that defines a module name includes the header: its checks keep the header's stem.
  EXPECT_EQ(
      std::count_if(checks.begin(), checks.end(),
                    [](const CheckDescriptor& d) { return d.name.rfind("elsewhere::", 0) == 0; }),
      1);
  // Copies left over from the shared header would be refused here as twins.
  EXPECT_TRUE(sorted_checks(checks).has_value());
}

TEST(OnePerSite, KeepsOneOfEachNamePositionAndRow) {
  // Rows of one table share their source position, so the case index is what tells two rows with
  // the same label apart.
  const auto row = [](std::string name, std::size_t line, std::size_t index) {
    CheckDescriptor check = check_at(std::move(name), line);
    check.case_index = index;
    return check;
  };
  struct Case {
    const char* what;
    std::vector<CheckDescriptor> checks;
    std::size_t kept;
  };
  const Case cases[] = {
      {"one check from two files", {check_at("h::a", 4), check_at("h::a", 4)}, 1},
      {"three files and another check",
       {check_at("h::a", 4), check_at("h::b", 5), check_at("h::a", 4), check_at("h::a", 4)},
       2},
      {"two checks of one name", {check_at("h::a", 4), check_at("h::a", 9)}, 2},
      {"two rows of one label", {row("h::t::x", 4, 0), row("h::t::x", 4, 1)}, 2},
      {"two rows of one label, from two files",
       {row("h::t::x", 4, 0), row("h::t::x", 4, 1), row("h::t::x", 4, 1), row("h::t::x", 4, 0)},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(one_per_site(c.checks).size(), c.kept);
  }
  // Two different checks of one name still stop the program.
  const auto twins = sorted_checks(one_per_site({check_at("h::a", 9), check_at("h::a", 4)}));
  ASSERT_FALSE(twins.has_value());
  EXPECT_EQ(twins.error(),
            "two checks are named `h::a`: one at checks/names.cpp:4:1, one at "
            "checks/names.cpp:9:1");
}

}  // namespace
}  // namespace checkrun
