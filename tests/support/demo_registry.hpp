// A made-up registry for the runner's own tests, so that they show the general runner and not
// the checks of any one program.
#ifndef TESTS_SUPPORT_DEMO_REGISTRY_HPP
#define TESTS_SUPPORT_DEMO_REGISTRY_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// One check of the demo registry: its name and the line where it is declared.
struct DemoCheck {
  std::string_view name;
  std::size_t line;
};

/// The file the demo checks are declared in.
inline constexpr std::string_view DEMO_SOURCE_PATH = "demo/src/checks.cpp";

/// Sixteen checks in name order, as a registry lists them. The words group them for filters:
/// "read" is in 1 and 11-15, "tally" in 2-4, "delta" in 8-10, "word32" in 11-12, "zone" in
/// 13-15.
inline constexpr DemoCheck DEMO_CHECKS[] = {
    {"demo::alpha_read_round_trip", 12},
    {"demo::bravo_tally_basic", 30},
    {"demo::bravo_tally_empty_is_none", 41},
    {"demo::bravo_tally_single_value", 47},
    {"demo::charlie_digits_negative_zero", 55},
    {"demo::charlie_text_has_all_fields", 63},
    {"demo::charlie_text_strict_label", 78},
    {"demo::delta_range_passes_plain_content", 90},
    {"demo::delta_range_passes_plain_system_records", 101},
    {"demo::delta_range_rejects_reserved_range", 115},
    {"demo::echo_read_word32_accepts_prefixed_and_bare", 124},
    {"demo::echo_read_word32_rejects_decimal", 131},
    {"demo::echo_read_zone_range_rejects_inverted", 140},
    {"demo::echo_read_zone_single", 152},
    {"demo::echo_read_zone_square_13x13", 160},
    {"demo::foxtrot_line_is_one_line", 171},
};

/// The sixteen names, in registry order.
inline std::vector<std::string> demo_names() {
  std::vector<std::string> names;
  for (const DemoCheck& check : DEMO_CHECKS) names.emplace_back(check.name);
  return names;
}

}  // namespace testsupport

#endif
