// Each check driven into failure at each of its steps shows exactly its failure text.
//
// The real check bodies run in a child program over test doubles of the bake helpers that
// go wrong on request (tests/programs/faulty_helpers.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace {

// Last line of each expected failure text, its newline included. The hint belongs to runs that ask
// for no backtrace, so run_with_fault() gives the variable it names no value.
constexpr std::string_view NOTE =
    "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n";

// Runs the fault driver once in a child process. The fault and the check travel as arguments, so
// one row cannot leave a fault switched on for the next.
testsupport::ChildResult run_with_fault(const std::string& fault, const std::string& check) {
  testsupport::ChildSpec spec;
  spec.path = CHECKS_FAULT_DRIVER_PATH;
  spec.args = {spec.path, fault, check};
  // The compared texts hold no backtrace, so a setting of either variable in the shell that starts
  // the tests must not decide the result.
  spec.env = testsupport::environment_with(
      {{"SCENERY_BACKTRACE", std::nullopt}, {"SCENERY_ERROR_BACKTRACE", std::nullopt}});
  return testsupport::run_child(spec);
}

// One row of the table. Fault and check together identify it; a fault alone does not, as
// `summary-none` fails distribution_summary_basic at 990:77 and distribution_summary_single_value
// at 984:46.
struct FaultCase {
  // Handed to the driver unchanged. In many rows a colon is followed by the input or the piece of
  // text the fault concerns, as in `hex-error:0xA9B4`.
  std::string fault;
  std::string check;     ///< without the "tests::" module
  // The column matters: for input 0xA9B4 a parse error is reported at 830:44 and a wrong value at
  // 830:9, two steps on one line.
  std::string position;  ///< line:column
  std::string message;
};

// Text of a failed equality. Both sides arrive already in debug form, so a string brings its own
// quotes. In the table the faulty value stands on the left and the wanted one on the right:
// eq("168", "169") for a list one entry short.
std::string eq(std::string_view left, std::string_view right) {
  return "assertion `left == right` failed\n  left: " + std::string(left) +
         "\n right: " + std::string(right);
}

// Text for taking the value of a failed result. The error is appended as given, so the caller adds
// quotes where it shows as a quoted string, as mode_error() does.
std::string extraction(std::string_view error) {
  return "took the value of a result that holds an error: " + std::string(error);
}

// The counterpart for an empty optional, with nothing to append. Being at namespace scope, it is
// built before a running test first calls fault_cases(), which copies it.
const std::string ABSENT = "took the value of an optional that holds no value";

// The fault makes the parser refuse a spelling the check wants accepted, so mode_error("strict")
// calls `strict` unknown and lists it as expected in the same sentence.
std::string mode_error(std::string_view input) {
  return extraction("\"unknown BakeMode `" + std::string(input) +
                    "` (expected `ace-compat` or `strict`)\"");
}

// An error with one cause, indented by four spaces and not numbered; the `spec-error:0xA9B4` row
// has two causes and numbers them 0 and 1.
std::string hex_error(std::string_view input) {
  return extraction("parse hex u32 `" + std::string(input) +
                    "`\n\nCaused by:\n    invalid digit found in string");
}

// Expected values follow from the inputs: 0xA9B4 is 43444, so the wrong value is 43445. The range
// 0xA3AE..0xAFBA spans 13 values in each byte, 0xA3 to 0xAF and 0xAE to 0xBA, hence 169 entries,
// the first 41902 and the last 44986.
const std::vector<FaultCase>& fault_cases() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Mind the escapes when adding a row: `\t` in a fault is a real tab, while inside a raw
  // string it stays a backslash and a letter, because the message quotes source text.
  static const std::vector<FaultCase> cases = {
      // Parsing checks.
      {"mode-error:ace-compat", "bake_mode_parse_round_trip", "915:49", mode_error("ace-compat")},
      {"mode-wrong:ace-compat", "bake_mode_parse_round_trip", "916:9", eq("Strict", "AceCompat")},
      {"mode-error:ace_compat", "bake_mode_parse_round_trip", "917:50", mode_error("ace_compat")},
      {"mode-wrong:ace_compat", "bake_mode_parse_round_trip", "918:9", eq("Strict", "AceCompat")},
      {"mode-error:acecompat", "bake_mode_parse_round_trip", "919:49", mode_error("acecompat")},
      {"mode-wrong:acecompat", "bake_mode_parse_round_trip", "920:9", eq("Strict", "AceCompat")},
      {"mode-error:strict", "bake_mode_parse_round_trip", "921:45", mode_error("strict")},
      {"mode-wrong:strict", "bake_mode_parse_round_trip", "922:9", eq("AceCompat", "Strict")},
      {"mode-accept:loose", "bake_mode_parse_round_trip", "925:9",
       "assertion failed: bad.is_err()"},
      {"hex-error:0xA9B4", "parse_hex_u32_accepts_prefixed_and_bare", "830:44",
       hex_error("0xA9B4")},
      {"hex-wrong:0xA9B4", "parse_hex_u32_accepts_prefixed_and_bare", "830:9",
       eq("43445", "43444")},
      {"hex-error:a9b4", "parse_hex_u32_accepts_prefixed_and_bare", "831:42", hex_error("a9b4")},
      {"hex-wrong:a9b4", "parse_hex_u32_accepts_prefixed_and_bare", "831:9", eq("43445", "43444")},
      {"hex-error:0X13000000", "parse_hex_u32_accepts_prefixed_and_bare", "832:48",
       hex_error("0X13000000")},
      {"hex-wrong:0X13000000", "parse_hex_u32_accepts_prefixed_and_bare", "832:9",
       eq("318767105", "318767104")},
      {"hex-error:12345", "parse_hex_u32_rejects_decimal", "837:9",
       R"(assertion failed: parse_hex_u32("12345").is_ok())"},
      {"hex-accept:0xGG", "parse_hex_u32_rejects_decimal", "838:9",
       R"(assertion failed: parse_hex_u32("0xGG").is_err())"},
      {"spec-error:0xA9B4", "parse_landblock_spec_single", "843:48",
       extraction("landblock list `blocks.txt` line 5\n\nCaused by:\n    0: parse hex u32 `zz`\n"
                  "    1: invalid digit found in string")},
      {"spec-wrong:0xA9B4", "parse_landblock_spec_single", "844:9", eq("[41902]", "[43444]")},
      {"spec-error:0xA3AE..0xAFBA", "parse_landblock_spec_tessmoor_13x13", "852:56",
       extraction("--landblocks range high `0xA3AE` is below low `0xAFBA`")},
      {"spec-short", "parse_landblock_spec_tessmoor_13x13", "853:9", eq("168", "169")},
      {"spec-reversed", "parse_landblock_spec_tessmoor_13x13", "855:9", eq("44986", "41902")},
      {"spec-last", "parse_landblock_spec_tessmoor_13x13", "857:9", eq("44985", "44986")},
      {"spec-hole", "parse_landblock_spec_tessmoor_13x13", "859:9",
       "assertion failed: v.contains(&0xA9B4)"},
      {"spec-accept:0xA3BA..0xAFAE", "parse_landblock_spec_range_rejects_inverted", "865:9",
       R"(assertion failed: parse_landblock_spec("0xA3BA..0xAFAE").is_err())"},
      // Formatting checks.
      {"six-negative-zero", "format_f32_six_sig_normalises_negative_zero", "870:9",
       eq(R"("-0.000000")", R"("0.000000")")},
      {"six-positive-zero", "format_f32_six_sig_normalises_negative_zero", "871:9",
       eq(R"("0.0")", R"("0.000000")")},
      {"six-sig-digits", "format_f32_six_sig_normalises_negative_zero", "872:9",
       eq(R"("1.23457")", R"("1.234567")")},
      {"sink-error", "write_placement_line_format_is_jsonl_one_line", "1016:44",
       extraction("No space left on device (os error 28)")},
      {"placement-bad-utf8", "write_placement_line_format_is_jsonl_one_line", "1017:40",
       extraction("invalid UTF-8 after 192 valid bytes")},
      {"placement-no-newline", "write_placement_line_format_is_jsonl_one_line", "1019:9",
       eq("0", "1")},
      {"placement-id-unpadded", "write_placement_line_format_is_jsonl_one_line", "1021:9",
       R"x(assertion failed: s.starts_with("{\"obj_id\":\"0x02000123\""))x"},
      {"placement-x-short", "write_placement_line_format_is_jsonl_one_line", "1023:9",
       R"x(assertion failed: s.contains("\"x\":12.340000"))x"},
      {"manifest-cut:client_portal.dat\t", "format_manifest_contains_all_fields", "886:9",
       R"(assertion failed: m.contains("client_portal.dat\t"))"},
      {"manifest-cut:client_cell_1.dat\t", "format_manifest_contains_all_fields", "887:9",
       R"(assertion failed: m.contains("client_cell_1.dat\t"))"},
      {"manifest-cut:client_local_English.dat\t", "format_manifest_contains_all_fields", "888:9",
       R"(assertion failed: m.contains("client_local_English.dat\t"))"},
      {"manifest-cut:region-did\t0x13000000", "format_manifest_contains_all_fields", "889:9",
       R"(assertion failed: m.contains("region-did\t0x13000000"))"},
      // A mode label written as the debug name stops at step 5; steps 6 to 9 do not run.
      {"manifest-label-debug", "format_manifest_contains_all_fields", "890:9",
       R"(assertion failed: m.contains("bake-mode\tace-compat"))"},
      {"manifest-cut:169 baked, 0 skipped", "format_manifest_contains_all_fields", "891:9",
       R"(assertion failed: m.contains("169 baked, 0 skipped"))"},
      {"manifest-cut:dorvane-scenery-bake/0.1.0", "format_manifest_contains_all_fields", "892:9",
       "assertion failed: m.contains(SCENERY_BAKE_LIB_VERSION)"},
      {"manifest-cut:scenery-bake-cli/0.1.0", "format_manifest_contains_all_fields", "893:9",
       "assertion failed: m.contains(SCENERY_BAKE_CLI_VERSION)"},
      {"manifest-extra-newline", "format_manifest_contains_all_fields", "895:9", eq("8", "7")},
      {"manifest-label-debug", "format_manifest_strict_mode_label", "909:9",
       R"(assertion failed: m.contains("bake-mode\tstrict"))"},
      // Summary checks.
      {"summary-none", "distribution_summary_basic", "990:77", ABSENT},
      {"summary-min", "distribution_summary_basic", "991:9", eq("1", "0")},
      {"summary-median-lower", "distribution_summary_basic", "993:9", eq("3", "5")},
      {"summary-max", "distribution_summary_basic", "994:9", eq("19", "20")},
      {"summary-sum", "distribution_summary_basic", "995:9", eq("46", "45")},
      {"summary-nonzero", "distribution_summary_basic", "996:9", eq("7", "5")},
      {"summary-empty-some", "distribution_summary_empty_is_none", "979:9",
       "assertion failed: distribution_summary(&[]).is_none()"},
      {"summary-none", "distribution_summary_single_value", "984:46", ABSENT},
      {"summary-sum", "distribution_summary_single_value", "985:9",
       eq("[7, 7, 7, 8, 1]", "[7, 7, 7, 7, 1]")},
      // Modder-filter checks.
      {"filter-reject-all", "modder_allocated_filter_passes_retail_content", "962:9",
       "assertion failed: passes_modder_filter(data_id(GRAPHICS_OBJECT, 0))"},
      {"filter-retail-short", "modder_allocated_filter_passes_retail_content", "965:9",
       "assertion failed: passes_modder_filter(data_id(TEXTURE, RETAIL_INDEX_LAST))"},
      {"filter-reject-all", "modder_allocated_filter_passes_retail_system_records", "944:9",
       "assertion failed: passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, 0))"},
      {"filter-index-only", "modder_allocated_filter_passes_retail_system_records", "945:9",
       "assertion failed: passes_modder_filter(data_id(SYSTEM_TABLE_TYPE, MODDER_INDEX_FIRST))"},
      {"filter-pass-all", "modder_allocated_filter_rejects_modder_range", "930:9",
       "assertion failed: !passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_FIRST))"},
      {"filter-off-by-one", "modder_allocated_filter_rejects_modder_range", "930:9",
       "assertion failed: !passes_modder_filter(data_id(GRAPHICS_OBJECT, MODDER_INDEX_FIRST))"},
  };
  return cases;
}

// Runs the rows one by one, each in a fresh child. EXPECT rather than ASSERT lets the later rows
// run after one that disagrees.
TEST(CheckFailures, EachStepShowsItsExactText) {
  for (const FaultCase& c : fault_cases()) {
    SCOPED_TRACE(c.fault + " in " + c.check);
    const testsupport::ChildResult r = run_with_fault(c.fault, "tests::" + c.check);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "");
    // Thread ids differ between runs, hence the `(TID)` placeholder. The comparison covers the
    // whole output, so a second failure or a stray print breaks it. For `spec-short` the header
    // ends in `:853:9:`, then come the lines for 168 and 169, then NOTE.
    EXPECT_EQ(testsupport::without_thread_ids(r.out),
              "\nthread 'tests::" + c.check +
                  "' (TID) failed at apps/dorvane-tools/src/bin/scenery-bake:" + c.position +
                  ":\n" + c.message + "\n" + std::string(NOTE));
  }
}

// The doubles answer as the real helpers do when no fault is asked for, and faults that the
// checks are meant to tolerate leave them passing.
TEST(CheckFailures, ToleratedDifferencesStillPass) {
  for (const std::string fault : {"none", "manifest-open-last-line"}) {
    SCOPED_TRACE(fault);
    const testsupport::ChildResult r = run_with_fault(fault, "--all");
    // Passing is silent: status 0 and nothing on either stream, so a tolerated fault must not
    // leave even a note behind.
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
