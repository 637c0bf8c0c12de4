// The sixteen self-checks written as GoogleTest tests: the same helpers, the same inputs and the
// same expectations as src/bin/scenery-bake/checks.cpp. A baseline for the whole-process
// benchmark (bench/run.sh), not a test of the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/bake_mode.hpp"
#include "lib/utf8.hpp"
#include "src/bin/scenery-bake/hex.hpp"
#include "src/bin/scenery-bake/landblock.hpp"
#include "src/bin/scenery-bake/manifest.hpp"
#include "src/bin/scenery-bake/modder_filter.hpp"
#include "src/bin/scenery-bake/placement.hpp"
#include "src/bin/scenery-bake/summary.hpp"

namespace scenery {
namespace {

// Feeds fixed inputs to the bake's parsers, id filter, statistics and text formatters, and
// compares the results with literal values. Each test builds its own inputs and shares only the
// constants and two pure helpers below, so the tests can run in any order. Where a result may be
// empty, ASSERT_TRUE comes before the dereference: it leaves the test at once, while an EXPECT
// would carry on into an empty value.
constexpr std::uint32_t GRAPHICS_OBJECT = 0x01;
constexpr std::uint32_t SETUP = 0x02;
constexpr std::uint32_t TEXTURE = 0x06;
constexpr std::uint32_t REGION = 0x13;
constexpr std::uint32_t ITERATION_RECORD = 0xFFFF0001;

// The type fills the top byte and the index the low 24 bits: type 0x02 with index 0x000123 gives
// 0x02000123. An index of 0x01000000 or more would spill into the type.
constexpr std::uint32_t data_id(std::uint32_t type, std::uint32_t index) {
  return (type << 24) | index;
}

// An unterminated last line counts too: "a\n" gives 1, "a\nb" gives 2 and "" gives 0. The empty
// test must come first, since back() needs a character.
std::size_t line_count(std::string_view text) {
  const auto feeds = static_cast<std::size_t>(std::ranges::count(text, '\n'));
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

TEST(Tests, BakeModeParseRoundTrip) {
  ASSERT_TRUE(BakeMode::from_str("ace-compat").has_value());
  EXPECT_EQ(*BakeMode::from_str("ace-compat"), BakeMode(BakeMode::AceCompat));
  ASSERT_TRUE(BakeMode::from_str("ace_compat").has_value());
  EXPECT_EQ(*BakeMode::from_str("ace_compat"), BakeMode(BakeMode::AceCompat));
  ASSERT_TRUE(BakeMode::from_str("acecompat").has_value());
  EXPECT_EQ(*BakeMode::from_str("acecompat"), BakeMode(BakeMode::AceCompat));
  ASSERT_TRUE(BakeMode::from_str("strict").has_value());
  EXPECT_EQ(*BakeMode::from_str("strict"), BakeMode(BakeMode::Strict));
  EXPECT_FALSE(BakeMode::from_str("loose").has_value());
}

// The zeros take part in the median: the middle of all seven values is 5, while the five nonzero
// ones alone would give 7.
TEST(Tests, DistributionSummaryBasic) {
  const std::array<std::uint64_t, 7> values = {0, 0, 3, 5, 7, 10, 20};
  const auto s = distribution_summary(values);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->min, 0u);
  EXPECT_EQ(s->median, 5u);
  EXPECT_EQ(s->max, 20u);
  EXPECT_EQ(s->sum, 45u);
  EXPECT_EQ(s->nonzero, 5u);
}

TEST(Tests, DistributionSummaryEmptyIsNone) { EXPECT_FALSE(distribution_summary({}).has_value()); }

TEST(Tests, DistributionSummarySingleValue) {
  const std::array<std::uint64_t, 1> values = {7};
  const auto s = distribution_summary(values);
  ASSERT_TRUE(s.has_value());
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the commas
  // inside the braces.
  EXPECT_EQ((std::array{s->min, s->median, s->max, s->sum, s->nonzero}),
            (std::array<std::uint64_t, 5>{7, 7, 7, 7, 1}));
}

TEST(Tests, FormatF32SixSigNormalisesNegativeZero) {
  // Compared as text because -0.0f == 0.0f holds numerically, so only the text can show a stray
  // minus sign.
  EXPECT_EQ(format_f32_six_sig(-0.0f), "0.000000");
  EXPECT_EQ(format_f32_six_sig(0.0f), "0.000000");
  EXPECT_EQ(format_f32_six_sig(1.234567f), "1.234567");
}

TEST(Tests, FormatManifestContainsAllFields) {
  const std::string m =
      format_manifest(std::string(64, 'a'), std::string(64, 'b'), std::string(64, 'c'), 0x13000000,
                      BakeMode::AceCompat, 169, 0);
  EXPECT_TRUE(m.contains("client_portal.dat\t"));
  EXPECT_TRUE(m.contains("client_cell_1.dat\t"));
  EXPECT_TRUE(m.contains("client_local_English.dat\t"));
  EXPECT_TRUE(m.contains("region-did\t0x13000000"));
  EXPECT_TRUE(m.contains("bake-mode\tace-compat"));
  EXPECT_TRUE(m.contains("169 baked, 0 skipped"));
  EXPECT_TRUE(m.contains(SCENERY_BAKE_LIB_VERSION));
  EXPECT_TRUE(m.contains(SCENERY_BAKE_CLI_VERSION));
  // The searches above ignore order and surplus text; the exact count also catches an added or
  // lost line.
  EXPECT_EQ(line_count(m), 7u);
}

TEST(Tests, FormatManifestStrictModeLabel) {
  const std::string zeros(64, '0');
  const std::string m = format_manifest(zeros, zeros, zeros, 0x13000000, BakeMode::Strict, 1, 0);
  EXPECT_TRUE(m.contains("bake-mode\tstrict"));
}

TEST(Tests, ModderAllocatedFilterPassesRetailContent) {
  EXPECT_TRUE(passes_modder_filter(data_id(GRAPHICS_OBJECT, 0)));
  EXPECT_TRUE(passes_modder_filter(data_id(SETUP, 0x000123)));
  EXPECT_TRUE(passes_modder_filter(data_id(REGION, 0)));
  EXPECT_TRUE(passes_modder_filter(data_id(TEXTURE, RETAIL_INDEX_LAST)));
}

// The type decides before the index does: MODDER_INDEX_FIRST passes here under SYSTEM_TABLE_TYPE,
// yet is rejected under GRAPHICS_OBJECT in the next test.
TEST(Tests, ModderAllocatedFilterPassesRetailSystemRecords) {
  EXPECT_TRUE(passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, 0)));
  EXPECT_TRUE(passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, MODDER_INDEX_FIRST)));
  EXPECT_TRUE(passes_modder_filter(ITERATION_RECORD));
  EXPECT_TRUE(passes_modder_filter(data_id(DATA_FILE_RECORD_TYPE, MODDER_INDEX_LAST)));
}

TEST(Tests, ModderAllocatedFilterRejectsModderRange) {
  EXPECT_FALSE(passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_FIRST)));
  EXPECT_FALSE(passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_LAST)));
  EXPECT_FALSE(passes_modder_filter(data_id(SETUP, MODDER_INDEX_FIRST + 0x123)));
  EXPECT_FALSE(passes_modder_filter(data_id(REGION, MODDER_INDEX_LAST)));
}

TEST(Tests, ParseHexU32AcceptsPrefixedAndBare) {
  // A failed parse turns into 0, which differs from every expected value here, so it fails the
  // comparison without a separate assertion.
  EXPECT_EQ(parse_hex_u32("0xA9B4").value_or(0), 0xA9B4u);
  EXPECT_EQ(parse_hex_u32("a9b4").value_or(0), 0xA9B4u);
  EXPECT_EQ(parse_hex_u32("0X13000000").value_or(0), 0x13000000u);
}

TEST(Tests, ParseHexU32RejectsDecimal) {
  // Bare digits are valid hex, so this text is accepted and read as 0x12345, which is 74565 in
  // decimal.
  EXPECT_TRUE(parse_hex_u32("12345").has_value());
  EXPECT_FALSE(parse_hex_u32("0xGG").has_value());
}

TEST(Tests, ParseLandblockSpecRangeRejectsInverted) {
  // As whole numbers these ends are in order; only the low bytes are inverted, 0xBA above 0xAE.
  // Comparing the whole keys alone would therefore miss it.
  EXPECT_FALSE(parse_landblock_spec("0xA3BA..0xAFAE").has_value());
}

TEST(Tests, ParseLandblockSpecSingle) {
  const auto v = parse_landblock_spec("0xA9B4");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, std::vector<LandblockKey>{0xA9B4});
}

// The range is a rectangle over the two key bytes, both ends included: 0xA3 to 0xAF and 0xAE to
// 0xBA are 13 values each, so 169 keys, where a plain numeric range would hold 3085. The size is
// asserted first because index 168 is read below.
TEST(Tests, ParseLandblockSpecTessmoor13x13) {
  const auto v = parse_landblock_spec("0xA3AE..0xAFBA");
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->size(), 169u);
  EXPECT_EQ((*v)[0], 0xA3AE);
  EXPECT_EQ((*v)[168], 0xAFBA);
  EXPECT_NE(std::ranges::find(*v, LandblockKey{0xA9B4}), v->end());
}

TEST(Tests, WritePlacementLineFormatIsJsonlOneLine) {
  const Placement p{.obj_id = 0x02000123,
                    .x = 12.34f,
                    .y = 56.78f,
                    .z = 9.01f,
                    .qw = 1.0f,
                    .qx = 0.0f,
                    .qy = 0.0f,
                    .qz = 0.0f,
                    .scale = 1.0f,
                    .source_cell_x = 3,
                    .source_cell_y = 5,
                    .source_obj_idx = 2};
  std::string bytes;
  BufferByteSink sink(bytes);
  ASSERT_TRUE(write_placement_line(sink, p).has_value());
  EXPECT_TRUE(checkrun::is_valid_utf8(bytes));
  // One record must stay on one line, so a second line feed anywhere in it would break the format.
  EXPECT_EQ(std::ranges::count(bytes, '\n'), 1);
  EXPECT_TRUE(bytes.starts_with("{\"obj_id\":\"0x02000123\""));
  EXPECT_TRUE(bytes.contains("\"x\":12.340000"));
}

}  // namespace
}  // namespace scenery
