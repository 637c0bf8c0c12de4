// The sixteen registered checks: names, source spans and entries.
//
// The lines and columns below (such as line 913, columns 8 to 34) are fixed output, not places
// in this file or in checks.cpp: listings and reports show them, and users' tools compare them
// byte for byte. They must not follow edits of either file.
#include "src/bin/scenery-bake/registry.hpp"

#include <array>
#include <string>

#include "src/bin/scenery-bake/checks.hpp"

namespace scenery {

namespace {

constexpr std::size_t START_COL = 8;

// Ascending byte order of the names; the runner does not sort, so this is the run order.
constexpr std::array<RegisteredCheck, 16> REGISTRY = {{
    {"tests::bake_mode_parse_round_trip", 913, 34, &tests::bake_mode_parse_round_trip},
    {"tests::distribution_summary_basic", 988, 34, &tests::distribution_summary_basic},
    {"tests::distribution_summary_empty_is_none", 978, 42,
     &tests::distribution_summary_empty_is_none},
    {"tests::distribution_summary_single_value", 983, 41,
     &tests::distribution_summary_single_value},
    {"tests::format_f32_six_sig_normalises_negative_zero", 869, 51,
     &tests::format_f32_six_sig_normalises_negative_zero},
    {"tests::format_manifest_contains_all_fields", 876, 43,
     &tests::format_manifest_contains_all_fields},
    {"tests::format_manifest_strict_mode_label", 899, 41,
     &tests::format_manifest_strict_mode_label},
    {"tests::modder_allocated_filter_passes_retail_content", 961, 53,
     &tests::modder_allocated_filter_passes_retail_content},
    {"tests::modder_allocated_filter_passes_retail_system_records", 943, 60,
     &tests::modder_allocated_filter_passes_retail_system_records},
    {"tests::modder_allocated_filter_rejects_modder_range", 929, 52,
     &tests::modder_allocated_filter_rejects_modder_range},
    {"tests::parse_hex_u32_accepts_prefixed_and_bare", 829, 47,
     &tests::parse_hex_u32_accepts_prefixed_and_bare},
    {"tests::parse_hex_u32_rejects_decimal", 836, 37, &tests::parse_hex_u32_rejects_decimal},
    {"tests::parse_landblock_spec_range_rejects_inverted", 863, 51,
     &tests::parse_landblock_spec_range_rejects_inverted},
    {"tests::parse_landblock_spec_single", 842, 35, &tests::parse_landblock_spec_single},
    {"tests::parse_landblock_spec_tessmoor_13x13", 848, 43,
     &tests::parse_landblock_spec_tessmoor_13x13},
    {"tests::write_placement_line_format_is_jsonl_one_line", 1000, 53,
     &tests::write_placement_line_format_is_jsonl_one_line},
}};

}  // namespace

std::span<const RegisteredCheck> registered_checks() { return REGISTRY; }

checkrun::CheckDescriptor descriptor_of(const RegisteredCheck& check) {
  checkrun::CheckDescriptor d;
  d.name = std::string(check.name);
  d.source_path = std::string(SUITE_SOURCE_PATH);
  d.start_line = check.line;
  d.start_col = START_COL;
  d.end_line = check.line;
  d.end_col = check.end_col;
  d.kind = checkrun::CheckKind::Unknown;
  d.entry = check.entry;
  return d;
}

std::vector<checkrun::CheckDescriptor> registry_descriptors() {
  std::vector<checkrun::CheckDescriptor> out;
  out.reserve(REGISTRY.size());
  for (const RegisteredCheck& check : REGISTRY) out.push_back(descriptor_of(check));
  return out;
}

}  // namespace scenery
