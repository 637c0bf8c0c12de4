// The terminal directories are paths, used as the bytes they are: a TERMINFO, TERMINFO_DIRS or
// HOME that is not valid UTF-8 still finds its description, while TERM must be text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/coloured_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class TerminalPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.path();
    // "café" in Latin-1: the byte 0xE9 alone is not UTF-8.
    latin1_ = root_ / "caf\xe9";
    fs::create_directories(latin1_ / ".terminfo");
    const std::string fixture =
        std::string(SCENERY_SOURCE_DIR) + "/tests/terminal/fixtures/eight.ti";
    for (const fs::path& dir : {latin1_, latin1_ / ".terminfo", root_ / "text"}) {
      const std::string command =
          "tic -x -o '" + dir.string() + "' '" + fixture + "' >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  }

  /// The run's output with the suite's duration masked.
  static testsupport::ChildResult run(const std::vector<std::string>& env) {
    return testsupport::coloured_run(env);
  }

  testsupport::TempDir temp_;
  fs::path root_;
  fs::path latin1_;
};

TEST_F(TerminalPaths, NonUtf8DirectoriesFindTheirDescription) {
  // The same run with a directory whose name is text is the reference: coloured "ok".
  const auto reference = run({"TERM=fixture-eight", "TERMINFO=" + (root_ / "text").string()});
  ASSERT_EQ(reference.exit_status, 0);
  ASSERT_NE(reference.out.find("\x1b[32mok\x1b[0m"), std::string::npos) << reference.out;

  const std::vector<std::vector<std::string>> envs = {
      {"TERM=fixture-eight", "TERMINFO=" + latin1_.string()},
      {"TERM=fixture-eight", "TERMINFO_DIRS=/nonexistent:" + latin1_.string()},
      {"TERM=fixture-eight", "HOME=" + latin1_.string()},
  };
  for (const auto& env : envs) {
    SCOPED_TRACE(env[1]);
    const auto got = run(env);
    EXPECT_EQ(got.exit_status, 0);
    EXPECT_EQ(got.out, reference.out);
  }
}

TEST_F(TerminalPaths, NonUtf8TermIsUnset) {
  const auto plain = run({});
  const auto got = run({"TERM=fixture-\xe9ight", "TERMINFO=" + latin1_.string()});
  EXPECT_EQ(got.exit_status, 0);
  EXPECT_EQ(got.out, plain.out);
  EXPECT_EQ(got.out.find('\x1b'), std::string::npos);
}

}  // namespace
