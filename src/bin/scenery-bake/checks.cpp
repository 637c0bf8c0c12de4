// The sixteen check bodies, each step with the source position its failure reports.
//
// The positions (such as `at(915, 49)`, in SUITE_SOURCE_PATH) and the condition texts (such as
// "bad.is_err()") are fixed output, not places in this file: users' reports and the tools that
// read them compare these texts byte for byte. They must not follow edits of this file.
#include "src/bin/scenery-bake/checks.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "lib/bake_mode.hpp"
#include "lib/utf8.hpp"
#include "src/bin/scenery-bake/debug_forms.hpp"
#include "src/bin/scenery-bake/hex.hpp"
#include "src/bin/scenery-bake/landblock.hpp"
#include "src/bin/scenery-bake/manifest.hpp"
#include "src/bin/scenery-bake/modder_filter.hpp"
#include "src/bin/scenery-bake/placement.hpp"
#include "src/bin/scenery-bake/summary.hpp"

namespace scenery::tests {

namespace {

using checkrun::check_eq;
using checkrun::check_some;
using checkrun::check_true;
using checkrun::check_value;

// Pairs two literals with SUITE_SOURCE_PATH, so a step's reported position does not depend on
// where the call stands here.
constexpr checkrun::SourcePos at(std::uint32_t line, std::uint32_t col) {
  return checkrun::SourcePos{SUITE_SOURCE_PATH, line, col};
}

/// Bytes that are not well-formed UTF-8; shown by its debug form when a text was expected.
struct InvalidUtf8 {
  std::size_t valid_bytes = 0;  ///< length of the longest well-formed prefix
};

// Stays in the namespace of InvalidUtf8, where argument-dependent lookup can find it when a failed
// step shows the value.
std::string debug_form(const InvalidUtf8& error) {
  return "invalid UTF-8 after " + std::to_string(error.valid_bytes) + " valid bytes";
}

// Hands the bytes back as text only when the well-formed prefix covers all of them; otherwise the
// error carries the prefix length, so "ab" followed by 0xFF gives 2.
std::expected<std::string, InvalidUtf8> utf8_text(std::string bytes) {
  const std::size_t valid = checkrun::valid_utf8_prefix(bytes);
  if (valid == bytes.size()) return bytes;
  return std::unexpected(InvalidUtf8{valid});
}

/// Lines as pieces between line feeds; a last piece after the final line feed counts only
/// when it is not empty.
std::size_t line_count(std::string_view text) {
  const auto feeds = static_cast<std::size_t>(std::ranges::count(text, '\n'));
  // "a\nb" has one feed and an open last line, giving 2; "a\nb\n" has two feeds and no open line,
  // also 2; an empty text gives 0. The empty test must come first because back() needs at least
  // one character.
  const bool open_last_line = !text.empty() && text.back() != '\n';
  return feeds + (open_last_line ? 1 : 0);
}

// Record types of the data ids the modder-filter checks use.
constexpr std::uint32_t GRAPHICS_OBJECT = 0x01;
constexpr std::uint32_t SETUP = 0x02;
constexpr std::uint32_t TEXTURE = 0x06;
constexpr std::uint32_t REGION = 0x13;
// A complete id rather than a type byte, so it goes to the filter directly and not through
// data_id.
constexpr std::uint32_t ITERATION_RECORD = 0xFFFF0001;

// Puts the type in the top 8 bits and the index in the low 24, so data_id(0x02, 0x123) is
// 0x02000123. Nothing is masked: an index above 0xFFFFFF would change the type bits.
constexpr std::uint32_t data_id(std::uint32_t type, std::uint32_t index) {
  return (type << 24) | index;
}

}  // namespace

void bake_mode_parse_round_trip() {
  // Each accepted spelling takes two steps with separate positions: a refused text is reported at
  // the first, a wrong mode at the second.
  const BakeMode a = check_value(BakeMode::from_str("ace-compat"), at(915, 49));
  check_eq(a, BakeMode(BakeMode::AceCompat), at(916, 9));
  const BakeMode b = check_value(BakeMode::from_str("ace_compat"), at(917, 50));
  check_eq(b, BakeMode(BakeMode::AceCompat), at(918, 9));
  const BakeMode c = check_value(BakeMode::from_str("acecompat"), at(919, 49));
  check_eq(c, BakeMode(BakeMode::AceCompat), at(920, 9));
  const BakeMode s = check_value(BakeMode::from_str("strict"), at(921, 45));
  check_eq(s, BakeMode(BakeMode::Strict), at(922, 9));
  // Kept as the unopened result because here the failure is the expected outcome.
  const auto bad = BakeMode::from_str("loose");
  check_true(!bad.has_value(), "bad.is_err()", at(925, 9));
}

void distribution_summary_basic() {
  // The seven values are in ascending order and include two zeros, so that nonzero (5) differs
  // from the number of values (7).
  const std::array<std::uint64_t, 7> values = {0, 0, 3, 5, 7, 10, 20};
  const DistributionSummary s = check_some(distribution_summary(values), at(990, 77));
  check_eq(s.min, 0, at(991, 9));
  // The fourth of seven values is 5, while the mean is 45 / 7, about 6.4, so a mean returned in
  // place of the median would fail here.
  check_eq(s.median, 5, at(993, 9));
  check_eq(s.max, 20, at(994, 9));
  check_eq(s.sum, 45, at(995, 9));
  check_eq(s.nonzero, 5, at(996, 9));
}

void distribution_summary_empty_is_none() {
  // An empty input has no minimum, median or maximum, so the result must be absent rather than a
  // summary full of zeros.
  check_true(!distribution_summary({}).has_value(), "distribution_summary(&[]).is_none()",
             at(979, 9));
}

void distribution_summary_single_value() {
  const std::array<std::uint64_t, 1> values = {7};
  // One value is its own min, median, max and sum, and counts once as nonzero. The five fields are
  // compared as one array, which needs them all to have the same type.
  const DistributionSummary s = check_some(distribution_summary(values), at(984, 46));
  // min, median, max, sum, nonzero
  check_eq(std::array{s.min, s.median, s.max, s.sum, s.nonzero},
           std::array<std::uint64_t, 5>{7, 7, 7, 7, 1}, at(985, 9));
}

void format_f32_six_sig_normalises_negative_zero() {
  // The comparison has to be on text: as floats, -0.0f and 0.0f compare equal, and a leftover
  // minus sign would go unnoticed.
  check_eq(format_f32_six_sig(-0.0f), "0.000000", at(870, 9));
  check_eq(format_f32_six_sig(0.0f), "0.000000", at(871, 9));
  // The expected text has six digits after the point. The nearest float to 1.234567 is off by less
  // than half of the last digit, so rounding gives the same digits back.
  check_eq(format_f32_six_sig(1.234567f), "1.234567", at(872, 9));
}

void format_manifest_contains_all_fields() {
  // The arguments reappear in the steps below: 0x13000000 after region-did, the mode as its label,
  // and 169 and 0 as the baked and skipped counts.
  const std::string m =
      format_manifest(std::string(64, 'a'), std::string(64, 'b'), std::string(64, 'c'), 0x13000000,
                      BakeMode::AceCompat, 169, 0);
  check_true(m.contains("client_portal.dat\t"), R"(m.contains("client_portal.dat\t"))", at(886, 9));
  check_true(m.contains("client_cell_1.dat\t"), R"(m.contains("client_cell_1.dat\t"))", at(887, 9));
  check_true(m.contains("client_local_English.dat\t"),
             R"(m.contains("client_local_English.dat\t"))", at(888, 9));
  check_true(m.contains("region-did\t0x13000000"), R"(m.contains("region-did\t0x13000000"))",
             at(889, 9));
  check_true(m.contains("bake-mode\tace-compat"), R"(m.contains("bake-mode\tace-compat"))",
             at(890, 9));
  check_true(m.contains("169 baked, 0 skipped"), R"(m.contains("169 baked, 0 skipped"))",
             at(891, 9));
  // The versions are looked up through their constants, so a version change needs no edit here.
  check_true(m.contains(SCENERY_BAKE_LIB_VERSION), "m.contains(SCENERY_BAKE_LIB_VERSION)",
             at(892, 9));
  check_true(m.contains(SCENERY_BAKE_CLI_VERSION), "m.contains(SCENERY_BAKE_CLI_VERSION)",
             at(893, 9));
  // The searches above cannot notice an extra line; the exact count does.
  check_eq(line_count(m), 7, at(895, 9));
}

void format_manifest_strict_mode_label() {
  // This check looks only at the mode label, so one filler text serves for all three 64-character
  // arguments.
  const std::string zeros(64, '0');
  const std::string m = format_manifest(zeros, zeros, zeros, 0x13000000, BakeMode::Strict, 1, 0);
  check_true(m.contains("bake-mode\tstrict"), R"(m.contains("bake-mode\tstrict"))", at(909, 9));
}

void modder_allocated_filter_passes_retail_content() {
  check_true(passes_modder_filter(data_id(GRAPHICS_OBJECT, 0)),
             "passes_modder_filter(data_id(GRAPHICS_OBJECT, 0))", at(962, 9));
  check_true(passes_modder_filter(data_id(SETUP, 0x000123)),
             "passes_modder_filter(data_id(SETUP, 0x000123))", at(963, 9));
  check_true(passes_modder_filter(data_id(REGION, 0)), "passes_modder_filter(data_id(REGION, 0))",
             at(964, 9));
  // The highest index that must still pass, which pins the upper edge of the accepted range.
  check_true(passes_modder_filter(data_id(TEXTURE, RETAIL_INDEX_LAST)),
             "passes_modder_filter(data_id(TEXTURE, RETAIL_INDEX_LAST))", at(965, 9));
}

void modder_allocated_filter_passes_retail_system_records() {
  check_true(passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, 0)),
             "passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, 0))", at(944, 9));
  // The same index is rejected for GRAPHICS_OBJECT in
  // modder_allocated_filter_rejects_modder_range, so for this type the record type must outweigh
  // the index.
  check_true(passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, MODDER_INDEX_FIRST)),
             "passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, MODDER_INDEX_FIRST))", at(945, 9));
  check_true(passes_modder_filter(ITERATION_RECORD), "passes_modder_filter(ITERATION_RECORD)",
             at(946, 9));
  check_true(passes_modder_filter(data_id(DATA_FILE_RECORD_TYPE, MODDER_INDEX_LAST)),
             "passes_modder_filter(data_id(DATA_FILE_RECORD_TYPE, MODDER_INDEX_LAST))", at(947, 9));
}

void modder_allocated_filter_rejects_modder_range() {
  // Together with the next step this pins both ends of the rejected range as inclusive; the later
  // steps try an index inside it and other record types.
  check_true(!passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_FIRST)),
             "!passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_FIRST))", at(930, 9));
  check_true(!passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_LAST)),
             "!passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_LAST))", at(931, 9));
  check_true(!passes_modder_filter(data_id(SETUP, MODDER_INDEX_FIRST + 0x123)),
             "!passes_modder_filter(data_id(SETUP, MODDER_INDEX_FIRST + 0x123))", at(932, 9));
  check_true(!passes_modder_filter(data_id(REGION, MODDER_INDEX_LAST)),
             "!passes_modder_filter(data_id(REGION, MODDER_INDEX_LAST))", at(933, 9));
}

void parse_hex_u32_accepts_prefixed_and_bare() {
  // The inner step reports a text that does not parse (column 44), the outer one a wrong number
  // (column 9).
  check_eq(check_value(parse_hex_u32("0xA9B4"), at(830, 44)), 0xA9B4, at(830, 9));
  check_eq(check_value(parse_hex_u32("a9b4"), at(831, 42)), 0xA9B4, at(831, 9));
  check_eq(check_value(parse_hex_u32("0X13000000"), at(832, 48)), 0x13000000, at(832, 9));
}

void parse_hex_u32_rejects_decimal() {
  // Despite the function's name, a text of decimal digits is accepted: it is read as hexadecimal,
  // 0x12345. Only a character outside the hex digits, as in the next step, is refused.
  check_true(parse_hex_u32("12345").has_value(), R"(parse_hex_u32("12345").is_ok())", at(837, 9));
  check_true(!parse_hex_u32("0xGG").has_value(), R"(parse_hex_u32("0xGG").is_err())", at(838, 9));
}

void parse_landblock_spec_range_rejects_inverted() {
  // As whole numbers the bounds are in order, 0xA3BA below 0xAFAE. Only the low bytes are
  // inverted, 0xBA above 0xAE, so this reaches the per-axis test in parse_rectangle and not the
  // plain comparison before it.
  check_true(!parse_landblock_spec("0xA3BA..0xAFAE").has_value(),
             R"(parse_landblock_spec("0xA3BA..0xAFAE").is_err())", at(865, 9));
}

void parse_landblock_spec_single() {
  const std::vector<LandblockKey> v = check_value(parse_landblock_spec("0xA9B4"), at(843, 48));
  // The braces build a list holding one key; parentheses would build 0xA9B4 zero keys.
  check_eq(v, std::vector<LandblockKey>{0xA9B4}, at(844, 9));
}

void parse_landblock_spec_tessmoor_13x13() {
  // Both bounds are inclusive: x runs from 0xA3 to 0xAF and y from 0xAE to 0xBA, 13 values each,
  // hence 169 keys.
  const std::vector<LandblockKey> v =
      check_value(parse_landblock_spec("0xA3AE..0xAFBA"), at(852, 56));
  check_eq(v.size(), 169, at(853, 9));
  // Read only once the length is known, so the positions lie inside the list.
  check_eq(v[0], 0xA3AE, at(855, 9));
  check_eq(v[168], 0xAFBA, at(857, 9));
  // The centre of the square: six columns of 13 plus six keys place it at position 84.
  check_true(std::ranges::find(v, LandblockKey{0xA9B4}) != v.end(), "v.contains(&0xA9B4)",
             at(859, 9));
}

void write_placement_line_format_is_jsonl_one_line() {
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
  // The sink writes into this string, which is read right after the write, so the whole line must
  // have arrived by the time write_placement_line returns.
  std::string bytes;
  BufferByteSink sink(bytes);
  check_value(write_placement_line(sink, p), at(1016, 44));
  // The buffer is moved from here, so the sink must not be written to afterwards.
  const std::string s = check_value(utf8_text(std::move(bytes)), at(1017, 40));
  // Counts feeds rather than calling line_count, which would also give 1 for a line without its
  // final feed.
  check_eq(static_cast<std::size_t>(std::ranges::count(s, '\n')), 1, at(1019, 9));
  // obj_id must be the first field, as eight hex digits in quotes; the x step below accepts its
  // field at any place.
  check_true(s.starts_with("{\"obj_id\":\"0x02000123\""),
             R"x(s.starts_with("{\"obj_id\":\"0x02000123\""))x", at(1021, 9));
  check_true(s.contains("\"x\":12.340000"), R"x(s.contains("\"x\":12.340000"))x", at(1023, 9));
}

}  // namespace scenery::tests
