// End-to-end tests of scenery-bake itself: its sixteen checks pass, in the exact reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace e2e {
namespace {

using namespace testsupport;

const std::vector<std::string> NAMES = {
    "tests::bake_mode_parse_round_trip",
    "tests::distribution_summary_basic",
    "tests::distribution_summary_empty_is_none",
    "tests::distribution_summary_single_value",
    "tests::format_f32_six_sig_normalises_negative_zero",
    "tests::format_manifest_contains_all_fields",
    "tests::format_manifest_strict_mode_label",
    "tests::modder_allocated_filter_passes_retail_content",
    "tests::modder_allocated_filter_passes_retail_system_records",
    "tests::modder_allocated_filter_rejects_modder_range",
    "tests::parse_hex_u32_accepts_prefixed_and_bare",
    "tests::parse_hex_u32_rejects_decimal",
    "tests::parse_landblock_spec_range_rejects_inverted",
    "tests::parse_landblock_spec_single",
    "tests::parse_landblock_spec_tessmoor_13x13",
    "tests::write_placement_line_format_is_jsonl_one_line",
};

const std::string RESULT =
    "\ntest result: ok. 16 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in "
    "X.XXs\n\n";

ChildResult bake(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 Stream mode = Stream::Pipe) {
  return run_program(E2E_SCENERY_BAKE_PATH, "scenery-bake", args, env, mode);
}

void expect_exit(const ChildResult& r, int status) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, status);
}

// One worker: a line per check in registry order, all ok, status 0.
TEST(SceneryBake, PrettyOneWorker) {
  const ChildResult r = bake({"--test-threads=1"});
  expect_exit(r, 0);
  EXPECT_EQ(r.err, "");
  std::string expected = "\nrunning 16 tests\n";
  for (const std::string& name : NAMES) expected += "test " + name + " ... ok\n";
  EXPECT_EQ(normalise(r.out), expected + RESULT);
}

// Several workers: the same lines, the check lines in completion order.
TEST(SceneryBake, PrettySeveralWorkers) {
  const ChildResult r = bake({"--test-threads=4"});
  expect_exit(r, 0);
  const std::string out = normalise(r.out);
  const std::string head = "\nrunning 16 tests\n";
  ASSERT_TRUE(out.starts_with(head)) << out;
  ASSERT_TRUE(out.ends_with(RESULT)) << out;
  std::istringstream middle(out.substr(head.size(), out.size() - head.size() - RESULT.size()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(middle, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected;
  for (const std::string& name : NAMES) expected.push_back("test " + name + " ... ok");
  EXPECT_EQ(lines, expected);
}

// Terse: sixteen marks on one line, no progress counter.
TEST(SceneryBake, Terse) {
  for (const auto& args :
       {std::vector<std::string>{"-q"}, {"--format=terse", "--test-threads=2"}}) {
    const ChildResult r = bake(args);
    expect_exit(r, 0);
    EXPECT_EQ(normalise(r.out), "\nrunning 16 tests\n................" + RESULT);
  }
}

// The listing shows exactly the sixteen names in registry order.
TEST(SceneryBake, List) {
  const ChildResult r = bake({"--list"});
  expect_exit(r, 0);
  std::string expected;
  for (const std::string& name : NAMES) expected += name + ": test\n";
  EXPECT_EQ(r.out, expected + "\n16 tests, 0 benchmarks\n");
}

// Standard output closed at start still runs (status 0); a full device or a pipe without a
// reader gives the error line and status 101, never death by signal.
TEST(SceneryBake, StandardOutputThatFails) {
  expect_exit(bake({}, {}, Stream::Closed), 0);
  const ChildResult full = bake({}, {}, Stream::DevFull);
  expect_exit(full, 101);
  EXPECT_EQ(full.err,
            "error: io error when listing tests: No space left on device (os error 28)\n");
  const ChildResult broken = bake({"--list"}, {}, Stream::BrokenPipe);
  expect_exit(broken, 101);
  EXPECT_EQ(broken.err, "error: io error when listing tests: Broken pipe (os error 32)\n");
}

}  // namespace
}  // namespace e2e
