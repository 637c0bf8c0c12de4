// End-to-end tests of scenery-bake itself, for what its goldens (scenery-bake/..., in the
// capture's case list) cannot say: the order of a run with several workers, and standard output
// closed or failing.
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

ChildResult bake(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 Stream mode = Stream::Pipe) {
  return run_program(E2E_SCENERY_BAKE_PATH, "scenery-bake", args, env, mode);
}

void expect_exit(const ChildResult& r, int status) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, status);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Several workers: the lines of the one-worker run (whose bytes are the golden
// scenery-bake/pretty), the check lines in completion order between the same head and summary.
TEST(SceneryBake, SeveralWorkersPrintTheLinesOfOne) {
  const ChildResult one = bake({"--test-threads=1"});
  const ChildResult several = bake({"--test-threads=4"});
  expect_exit(one, 0);
  expect_exit(several, 0);
  EXPECT_EQ(several.err, "");
  std::vector<std::string> want = lines_of(normalise(one.out));
  std::vector<std::string> got = lines_of(normalise(several.out));
  ASSERT_EQ(got.size(), want.size()) << several.out;
  ASSERT_GT(want.size(), 5u) << one.out;
  // "", "running 16 tests", the check lines, "", the result line, "".
  const auto head = 2;
  const auto tail = 3;
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + head, want.begin())) << several.out;
  EXPECT_TRUE(std::equal(got.end() - tail, got.end(), want.end() - tail)) << several.out;
  std::sort(got.begin() + head, got.end() - tail);
  std::sort(want.begin() + head, want.end() - tail);
  EXPECT_EQ(got, want);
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
