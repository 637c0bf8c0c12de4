// Test doubles of the bake helpers for the inputs the checks use, each able to go wrong.
//
// They stand in for the real helpers when the check bodies are linked into the fault driver.
// Without a fault they answer as the real helpers do for those inputs; an input the checks
// never pass ends the program, so a double cannot silently answer something made up.
#include "tests/programs/faulty_helpers.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

#include "lib/bake_mode.hpp"
#include "src/bin/scenery-bake/hex.hpp"
#include "src/bin/scenery-bake/landblock.hpp"
#include "src/bin/scenery-bake/manifest.hpp"
#include "src/bin/scenery-bake/modder_filter.hpp"
#include "src/bin/scenery-bake/placement.hpp"
#include "src/bin/scenery-bake/summary.hpp"

namespace faults {

namespace {

// The one fault in force, shared by every double below: empty for none, a plain name such as
// `spec-short`, or a kind and an input joined by a colon, such as `hex-wrong:a9b4`. As it holds a
// single string compared whole, two faults cannot act in the same run.
std::string active;

bool is(std::string_view fault) { return active == fault; }

// Matches `kind:input` exactly, so the fault strikes for that one input and leaves the others
// right. For `hex-wrong:a9b4` the sizes must add up as 9 + 1 + 4 = 14; checking that first also
// keeps the index of the colon in range.
bool is(std::string_view kind, std::string_view input) {
  return active.size() == kind.size() + 1 + input.size() && active.starts_with(kind) &&
         active[kind.size()] == ':' && std::string_view(active).substr(kind.size() + 1) == input;
}

// The views need not end in a null byte, hence the explicit lengths. Callers rely on this not
// returning: some have no return statement after it.
[[noreturn]] void unexpected_input(std::string_view helper, std::string_view input) {
  std::fprintf(stderr, "faulty %.*s: no answer for `%.*s`\n", static_cast<int>(helper.size()),
               helper.data(), static_cast<int>(input.size()), input.data());
  std::abort();
}

// Fills the digits from the last to the first, four bits at a time, so leading zeros stay:
// 0x2000123 gives `0x02000123`.
std::string hex8(std::uint32_t value) {
  char digits[8];
  for (int i = 7; i >= 0; --i) {
    digits[i] = "0123456789ABCDEF"[value & 0xFu];
    value >>= 4;
  }
  return std::string("0x") + std::string(digits, 8);
}

}  // namespace

void set_active(std::string fault) { active = std::move(fault); }

}  // namespace faults

namespace scenery {

using faults::is;

std::expected<BakeMode, std::string> BakeMode::from_str(std::string_view text) {
  // Both forced answers come before the table of spellings, so `mode-accept:loose` turns a refusal
  // into AceCompat and `mode-error:strict` refuses a good name.
  if (is("mode-error", text)) {
    return std::unexpected("unknown BakeMode `" + std::string(text) +
                           "` (expected `ace-compat` or `strict`)");
  }
  if (is("mode-accept", text)) return BakeMode::AceCompat;
  // Swaps the two modes for the one spelling named in the fault; the other spellings of the same
  // mode still answer rightly.
  const bool wrong = is("mode-wrong", text);
  if (text == "ace-compat" || text == "ace_compat" || text == "acecompat") {
    return wrong ? BakeMode::Strict : BakeMode::AceCompat;
  }
  if (text == "strict") return wrong ? BakeMode::AceCompat : BakeMode::Strict;
  if (text == "loose") {
    return std::unexpected(
        std::string("unknown BakeMode `loose` (expected `ace-compat` or `strict`)"));
  }
  faults::unexpected_input("BakeMode::from_str", text);
}

std::string_view BakeMode::debug_name() const {
  return value_ == AceCompat ? "AceCompat" : "Strict";
}

std::string_view bake_mode_label(BakeMode mode) {
  // format_manifest takes its label from here, so this fault also changes the `bake-mode` row of
  // the manifest.
  if (faults::is("manifest-label-debug")) return mode.debug_name();
  return mode == BakeMode::AceCompat ? "ace-compat" : "strict";
}

std::expected<std::uint32_t, BakeError> parse_hex_u32(std::string_view text) {
  const auto invalid = [&] {
    return std::unexpected(BakeError::wrap("parse hex u32 `" + std::string(text) + "`",
                                           "invalid digit found in string"));
  };
  if (is("hex-error", text)) return invalid();
  if (is("hex-accept", text)) return 0u;
  // Looked up by exact spelling, with nothing parsed: `12345` without a prefix still stands for
  // hexadecimal 0x12345. A new input in the checks needs its own entry here.
  static const std::map<std::string_view, std::uint32_t> VALUES = {
      {"0xA9B4", 0xA9B4}, {"a9b4", 0xA9B4}, {"0X13000000", 0x13000000}, {"12345", 0x12345}};
  if (text == "0xGG") return invalid();
  const auto found = VALUES.find(text);
  // Has to come before the entry is read, since the end iterator refers to none.
  if (found == VALUES.end()) faults::unexpected_input("parse_hex_u32", text);
  return is("hex-wrong", text) ? found->second + 1 : found->second;
}

std::expected<std::vector<LandblockKey>, BakeError> parse_landblock_spec(std::string_view spec) {
  if (spec == "0xA9B4") {
    if (is("spec-error", spec)) {
      // The three-level chain of a bad line in a list file.
      return std::unexpected(BakeError::wrap("parse hex u32 `zz`", "invalid digit found in string")
                                 .with_context("landblock list `blocks.txt` line 5"));
    }
    if (is("spec-wrong", spec)) return std::vector<LandblockKey>{0xA3AE};
    return std::vector<LandblockKey>{0xA9B4};
  }
  if (spec == "0xA3AE..0xAFBA") {
    if (is("spec-error", spec)) {
      return std::unexpected(
          BakeError::from_message("--landblocks range high `0xA3AE` is below low `0xAFBA`"));
    }
    // Thirteen values of x by thirteen of y make 169 keys, ascending with y running fastest:
    // 0xA3AE, 0xA3AF, up to 0xAFBA. The faults below each break one property of this list.
    std::vector<LandblockKey> keys;
    for (unsigned x = 0xA3; x <= 0xAF; ++x) {
      for (unsigned y = 0xAE; y <= 0xBA; ++y)
        keys.push_back(static_cast<LandblockKey>(x * 256 + y));
    }
    if (faults::is("spec-short")) keys.pop_back();
    if (faults::is("spec-reversed")) std::ranges::reverse(keys);
    // Keeps the count at 169 but repeats the key before the last, so only a look at the final key
    // or at duplicates shows it.
    if (faults::is("spec-last")) keys.back() = 0xAFB9;
    // Swaps an inner key for its successor, which is then there twice; the count, the first key
    // and the last key all stay right.
    if (faults::is("spec-hole"))
      std::ranges::replace(keys, LandblockKey{0xA9B4}, LandblockKey{0xA9B5});
    return keys;
  }
  // The x bounds are in order here, but the y bounds run from 0xBA down to 0xAE, and that alone
  // makes the rectangle invalid.
  if (spec == "0xA3BA..0xAFAE") {
    if (is("spec-accept", spec)) return std::vector<LandblockKey>{};
    return std::unexpected(BakeError::from_message(
        "--landblocks rectangle: hi=(0xAF,0xAE) must dominate lo=(0xA3,0xBA)"));
  }
  faults::unexpected_input("parse_landblock_spec", spec);
}

std::string format_manifest(std::string_view portal, std::string_view cell, std::string_view local,
                            std::uint32_t region_did, BakeMode mode, std::uint64_t landblocks_baked,
                            std::uint64_t landblocks_skipped) {
  std::string m;
  m += "client_portal.dat\t" + std::string(portal) + "\n";
  m += "client_cell_1.dat\t" + std::string(cell) + "\n";
  m += "client_local_English.dat\t" + std::string(local) + "\n";
  m += "bake-tool-version\t" + std::string(SCENERY_BAKE_LIB_VERSION) + " + " +
       std::string(SCENERY_BAKE_CLI_VERSION) + "\n";
  m += "region-did\t" + faults::hex8(region_did) + "\n";
  m += "bake-mode\t" + std::string(bake_mode_label(mode)) + "\n";
  m += "landblocks\t" + std::to_string(landblocks_baked) + " baked, " +
       std::to_string(landblocks_skipped) + " skipped\n";
  const std::string_view cut_kind = "manifest-cut:";
  if (faults::active.starts_with(cut_kind)) {
    const std::string cut = faults::active.substr(cut_kind.size());
    // Removes just the first occurrence of the text after the colon; a text the manifest does not
    // hold leaves it unchanged.
    const std::size_t at = m.find(cut);
    if (at != std::string::npos) m.erase(at, cut.size());
  }
  if (faults::is("manifest-extra-newline")) m += "\n";
  // The last character is the newline of the `landblocks` row, so the row itself stays whole.
  if (faults::is("manifest-open-last-line")) m.pop_back();
  return m;
}

std::string format_f32_six_sig(float value) {
  if (value == 0.0f && !std::signbit(value) && faults::is("six-positive-zero")) return "0.0";
  // Negative zero compares equal to 0.0f, so this assignment drops its sign; without it the text
  // would be `-0.000000`.
  if (value == 0.0f && !faults::is("six-negative-zero")) value = 0.0f;
  char text[64];
  // The right form has six digits after the point, so 0.5 gives `0.500000`; the fault counts
  // significant digits instead and gives `0.5`. Zero is kept out of the fault so that its text
  // stays the same.
  const auto result =
      faults::is("six-sig-digits") && value != 0.0f
          ? std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6)
          : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

std::expected<void, int> BufferByteSink::write(std::string_view bytes) {
  out_->append(bytes);
  return {};
}

std::expected<void, BakeError> write_placement_line(ByteSink& sink, const Placement& p) {
  // Returns before the sink is touched, so no part of the line is written.
  if (faults::is("sink-error")) return std::unexpected(BakeError::from_os_error(ENOSPC));
  // The faulty id is a fixed text, whatever obj_id holds; the short x below is fixed in the same
  // way.
  const std::string id = faults::is("placement-id-unpadded") ? "0x2000123" : faults::hex8(p.obj_id);
  const std::string x = faults::is("placement-x-short") ? "12.34" : format_f32_six_sig(p.x);
  std::string line = "{\"obj_id\":\"" + id + "\",\"x\":" + x + ",\"y\":" + format_f32_six_sig(p.y) +
                     ",\"z\":" + format_f32_six_sig(p.z) + ",\"qw\":" + format_f32_six_sig(p.qw) +
                     ",\"qx\":" + format_f32_six_sig(p.qx) + ",\"qy\":" + format_f32_six_sig(p.qy) +
                     ",\"qz\":" + format_f32_six_sig(p.qz) +
                     ",\"scale\":" + format_f32_six_sig(p.scale) +
                     ",\"source_cell_x\":" + std::to_string(p.source_cell_x) +
                     ",\"source_cell_y\":" + std::to_string(p.source_cell_y) +
                     ",\"source_obj_idx\":" + std::to_string(p.source_obj_idx) + "}";
  // The byte 0xFF occurs nowhere in valid UTF-8. It lands after the closing brace and before the
  // newline.
  if (faults::is("placement-bad-utf8")) line += "\xFF";
  if (!faults::is("placement-no-newline")) line += "\n";
  // The line goes out in a single write, and the sink's error number is passed on as an operating
  // system error.
  if (auto written = sink.write(line); !written) {
    return std::unexpected(BakeError::from_os_error(written.error()));
  }
  return {};
}

std::optional<DistributionSummary> distribution_summary(std::span<const std::uint64_t> values) {
  if (values.empty()) {
    if (faults::is("summary-empty-some")) return DistributionSummary{};
    return std::nullopt;
  }
  if (faults::is("summary-none")) return std::nullopt;
  std::vector<std::uint64_t> sorted(values.begin(), values.end());
  std::ranges::sort(sorted);
  // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives index 2 and so
  // 3, where the `summary-median-lower` fault gives 2.
  const std::size_t middle = sorted.size() / 2;
  DistributionSummary s;
  s.min = sorted.front() + (faults::is("summary-min") ? 1 : 0);
  s.median = sorted[faults::is("summary-median-lower") && middle > 0 ? middle - 1 : middle];
  s.max = sorted.back() - (faults::is("summary-max") ? 1 : 0);
  for (std::uint64_t v : sorted) {
    s.sum += v;
    // Under the fault zeros count too, so nonzero grows by the number of values.
    if (v != 0 || faults::is("summary-nonzero")) ++s.nonzero;
  }
  if (faults::is("summary-sum")) ++s.sum;
  return s;
}

bool passes_modder_filter(std::uint32_t id) {
  if (faults::is("filter-reject-all")) return false;
  if (faults::is("filter-pass-all")) return true;
  const std::uint32_t type = record_type(id);
  const std::uint32_t index = record_index(id);
  const bool system = type == SYSTEM_TABLE_TYPE || type == DATA_FILE_RECORD_TYPE;
  // System records pass whatever their index, so the two boundary faults below touch only the
  // other types.
  if (system && !faults::is("filter-index-only")) return true;
  // Lets MODDER_INDEX_FIRST itself through, while the next fault turns RETAIL_INDEX_LAST away;
  // only ids right at the boundary reveal either.
  if (faults::is("filter-off-by-one")) return index <= MODDER_INDEX_FIRST;
  if (faults::is("filter-retail-short")) return index < RETAIL_INDEX_LAST;
  return index <= RETAIL_INDEX_LAST;
}

}  // namespace scenery
