// The registry of sixteen checks, and every check passing over the real bake helpers.
#include "src/bin/scenery-bake/registry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "runner/check/capture.hpp"
#include "runner/check/failure.hpp"

namespace {

TEST(Registry, SixteenChecksInByteOrderWithTheirSpans) {
  const auto checks = scenery::registered_checks();
  ASSERT_EQ(checks.size(), 16u);
  std::set<std::size_t> lines;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const scenery::RegisteredCheck& c = checks[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.name.starts_with("tests::"));
    if (i > 0) {
      EXPECT_LT(checks[i - 1].name, c.name);
    }
    // The span covers the function name: column 8 up to just past its last character.
    EXPECT_EQ(c.end_col, 8 + c.name.size() - std::string_view("tests::").size());
    EXPECT_TRUE(lines.insert(c.line).second);
    EXPECT_NE(c.entry, nullptr);
  }
}

TEST(Registry, DescriptorsCarryEveryFieldAsRegistered) {
  const auto checks = scenery::registered_checks();
  const std::vector<checkrun::CheckDescriptor> descriptors = scenery::registry_descriptors();
  ASSERT_EQ(descriptors.size(), checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const checkrun::CheckDescriptor& d = descriptors[i];
    SCOPED_TRACE(d.name);
    checkrun::CheckDescriptor want;
    want.name = std::string(checks[i].name);
    want.source_path = "apps/dorvane-tools/src/bin/scenery-bake";
    want.start_line = checks[i].line;
    want.start_col = 8;
    want.end_line = checks[i].line;
    want.end_col = checks[i].end_col;
    want.kind = checkrun::CheckKind::Unknown;
    want.entry = checks[i].entry;
    EXPECT_EQ(d, want);  // not ignored, no ignore message, not expected to fail, no flags
  }
  EXPECT_EQ(descriptors[0].name, "tests::bake_mode_parse_round_trip");
  EXPECT_EQ(descriptors[0].start_line, 913u);
  EXPECT_EQ(descriptors[15].name, "tests::write_placement_line_format_is_jsonl_one_line");
  EXPECT_EQ(descriptors[15].start_line, 1000u);
  EXPECT_EQ(descriptors[15].end_col, 53u);
}

// Over the real helpers every check passes and prints nothing.
TEST(Checks, AllSixteenPass) {
  for (const scenery::RegisteredCheck& check : scenery::registered_checks()) {
    SCOPED_TRACE(check.name);
    auto buffer = std::make_shared<checkrun::CaptureBuffer>();
    const checkrun::CaptureTarget previous = checkrun::set_capture(buffer);
    bool passed = true;
    try {
      check.entry();
    } catch (const checkrun::detail::CheckFailure&) {
      passed = false;
    }
    checkrun::set_capture(previous);
    EXPECT_TRUE(passed);
    EXPECT_EQ(buffer->take(), "");
  }
}

}  // namespace
