// format_manifest: the seven lines, their order, and every value form.
#include "src/bin/scenery-bake/manifest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace scenery {
namespace {

// The example manifest, byte for byte.
TEST(FormatManifest, MatchesExample) {
  // Three different letters make a swap of the first three arguments show up as a text mismatch.
  const std::string a(64, 'a'), b(64, 'b'), c(64, 'c');
  EXPECT_EQ(
      format_manifest(a, b, c, 0x13000000, BakeMode::AceCompat, 169, 0),
      "client_portal.dat\t" + a + "\nclient_cell_1.dat\t" + b + "\nclient_local_English.dat\t" + c +
          "\nbake-tool-version\tdorvane-scenery-bake/0.1.0 + scenery-bake-cli/0.1.0"
          "\nregion-did\t0x13000000\nbake-mode\tace-compat\nlandblocks\t169 baked, 0 skipped\n");
}

// One row of inputs with the three lines that depend on them. The views point at string literals,
// so they stay valid for the whole run.
struct ManifestCase {
  std::string_view name;
  std::uint32_t did;
  BakeMode mode;
  std::uint64_t baked, skipped;
  std::string_view did_line, mode_line, count_line;
};

// The did is padded to eight upper-case hex digits, so 0x1A becomes 0x0000001A. The largest baked
// count, 18446744073709551615, would come out wrong if it were ever handled as a signed number.
const ManifestCase MANIFEST_CASES[] = {
    {"strict", 0x13000000, BakeMode::Strict, 1, 0, "region-did\t0x13000000", "bake-mode\tstrict",
     "landblocks\t1 baked, 0 skipped"},
    {"zero did", 0, BakeMode::AceCompat, 0, 0, "region-did\t0x00000000", "bake-mode\tace-compat",
     "landblocks\t0 baked, 0 skipped"},
    {"short did", 0x1A, BakeMode::AceCompat, 7, 3, "region-did\t0x0000001A",
     "bake-mode\tace-compat", "landblocks\t7 baked, 3 skipped"},
    {"largest", 0xFFFFFFFF, BakeMode::Strict, std::numeric_limits<std::uint64_t>::max(),
     1234567890123, "region-did\t0xFFFFFFFF", "bake-mode\tstrict",
     "landblocks\t18446744073709551615 baked, 1234567890123 skipped"},
    {"letters", 0xABCDEF01, BakeMode::Strict, 65536, 1000000, "region-did\t0xABCDEF01",
     "bake-mode\tstrict", "landblocks\t65536 baked, 1000000 skipped"},
};

/// The manifest split at line feeds, a final empty piece not counted.
std::vector<std::string> lines_of(const std::string& text) {
  // For "a\nb\n" the pieces are "a" and "b": after the second feed start is 4, the text's size,
  // and the loop ends. Empty text gives no pieces, while an empty line in the middle is kept as an
  // empty piece.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Without a closing feed the last piece runs to the end of the text, and start then passes the
    // size, which ends the loop.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Lines 5 to 7 follow the did, the mode and the counts; the other four never change.
TEST(FormatManifest, MatchesTable) {
  for (const ManifestCase& c : MANIFEST_CASES) {
    SCOPED_TRACE(std::string{c.name});
    const std::string m = format_manifest("p", "c", "l", c.did, c.mode, c.baked, c.skipped);
    const auto lines = lines_of(m);
    // This must stop the test on failure, because the checks below index lines[0] to lines[6].
    ASSERT_EQ(lines.size(), 7u) << m;
    // lines_of gives seven pieces with or without a final feed, so the ending is checked on the
    // raw text.
    EXPECT_TRUE(m.ends_with('\n'));
    EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 7);
    EXPECT_EQ(lines[0], "client_portal.dat\tp");
    EXPECT_EQ(lines[1], "client_cell_1.dat\tc");
    EXPECT_EQ(lines[2], "client_local_English.dat\tl");
    // The expected text is built from the constants; their literal values are pinned by
    // VersionConstants and MatchesExample instead.
    EXPECT_EQ(lines[3], "bake-tool-version\t" + std::string{SCENERY_BAKE_LIB_VERSION} + " + " +
                            std::string{SCENERY_BAKE_CLI_VERSION});
    EXPECT_EQ(lines[4], c.did_line);
    EXPECT_EQ(lines[5], c.mode_line);
    EXPECT_EQ(lines[6], c.count_line);
  }
}

// Empty values end their line right after the tab; values are never escaped.
TEST(FormatManifest, WritesValuesAsGiven) {
  const std::string empty = format_manifest("", "", "", 0, BakeMode::Strict, 0, 0);
  EXPECT_TRUE(
      empty.starts_with("client_portal.dat\t\nclient_cell_1.dat\t\n"
                        "client_local_English.dat\t\n"));
  // A quote, a backslash, a two-byte UTF-8 letter and a space must all come through unchanged.
  const std::string odd = format_manifest("a\"b\\c", "\xC3\xA9", "x y", 0, BakeMode::Strict, 0, 0);
  EXPECT_TRUE(
      odd.starts_with("client_portal.dat\ta\"b\\c\nclient_cell_1.dat\t\xC3\xA9\n"
                      "client_local_English.dat\tx y\n"));
}

// The version constants are the tool's.
TEST(FormatManifest, VersionConstants) {
  // A version bump has to change these two texts and the version line spelled out in
  // MatchesExample.
  EXPECT_EQ(SCENERY_BAKE_LIB_VERSION, "dorvane-scenery-bake/0.1.0");
  EXPECT_EQ(SCENERY_BAKE_CLI_VERSION, "scenery-bake-cli/0.1.0");
}

}  // namespace
}  // namespace scenery
