// The sixteen self-checks of the bake helpers: each passes by returning, fails by a check step.
#ifndef SRC_BIN_SCENERY_BAKE_CHECKS_HPP
#define SRC_BIN_SCENERY_BAKE_CHECKS_HPP

#include <string_view>

namespace scenery {

/// The source path every check's failure positions are reported in.
inline constexpr std::string_view SUITE_SOURCE_PATH = "apps/dorvane-tools/src/bin/scenery-bake";

/// The check bodies, registered under "tests::" and the function name. Each runs on the
/// calling thread, shares nothing with the others and reads no file.
namespace tests {

void bake_mode_parse_round_trip();
void distribution_summary_basic();
void distribution_summary_empty_is_none();
void distribution_summary_single_value();
void format_f32_six_sig_normalises_negative_zero();
void format_manifest_contains_all_fields();
void format_manifest_strict_mode_label();
void modder_allocated_filter_passes_retail_content();
void modder_allocated_filter_passes_retail_system_records();
void modder_allocated_filter_rejects_modder_range();
void parse_hex_u32_accepts_prefixed_and_bare();
void parse_hex_u32_rejects_decimal();
void parse_landblock_spec_range_rejects_inverted();
void parse_landblock_spec_single();
void parse_landblock_spec_tessmoor_13x13();
void write_placement_line_format_is_jsonl_one_line();

}  // namespace tests

}  // namespace scenery

#endif
