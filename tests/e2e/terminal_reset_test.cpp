// The reset after a coloured word is its capability expanded with no parameters: the bytes the
// run writes for descriptions whose sgr0 or op use the parameter language, and the run's end
// when the reset cannot be expanded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/coloured_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

/// The pretty report of the one check, its outcome word coloured with `colour` and `reset`.
std::string report(const std::string& colour, const std::string& reset) {
  return "\nrunning 1 test\ntest tests::parse_hex_u32_rejects_decimal ... " + colour + "ok" +
         reset + "\n\ntest result: " + colour + "ok" + reset +
         ". 1 passed; 0 failed; 0 ignored; 0 measured; 15 filtered out; finished in X.XXs\n\n";
}

class TerminalReset : public ::testing::Test {
 protected:
  /// Compiles one description, named `name`, into the test's own database.
  void compile(const std::string& name, const std::string& capabilities) {
    const fs::path source = temp_.path() / (name + ".ti");
    testsupport::write_file(source, name + "|crafted reset,\n\t" + capabilities + ",\n");
    const std::string command =
        "tic -x -o '" + temp_.path().string() + "' '" + source.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  static testsupport::ChildResult run(const std::vector<std::string>& env) {
    return testsupport::coloured_run(env);
  }

  testsupport::TempDir temp_;
};

// Resets written with constants, padding and static variables go out expanded.
TEST_F(TerminalReset, ExpandedWithNoParameters) {
  const std::string colours = "colors#8, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm";
  ASSERT_NO_FATAL_FAILURE(compile("reset-constant", colours + ", sgr0=\\E[%{0}%dm"));
  ASSERT_NO_FATAL_FAILURE(compile("reset-padded", colours + ", sgr0=\\E[%{0}%dm$<5>"));
  ASSERT_NO_FATAL_FAILURE(
      compile("reset-statics", colours + ", op=\\E[%?%gD%t2;%;%?%gU%t4;%;%?%gB%t5;%;%?%gR%t7;%;m"));
  const std::string dir = "TERMINFO=" + temp_.path().string();
  for (const char* term : {"reset-constant", "reset-padded"}) {
    SCOPED_TRACE(term);
    const auto got = run({std::string("TERM=") + term, dir});
    EXPECT_EQ(got.exit_status, 0);
    EXPECT_EQ(got.out, report("\x1b[32m", "\x1b[0m"));
    EXPECT_EQ(got.err, "");
  }
  const auto statics = run({"TERM=reset-statics", dir});
  EXPECT_EQ(statics.exit_status, 0);
  EXPECT_EQ(statics.out, report("\x1b[32m", "\x1b[m"));
}

// Debian's Data General colour descriptions reset with such an op; the system's copy is used
// where the database holds it.
TEST_F(TerminalReset, DataGeneralColour) {
  if (!fs::exists("/usr/share/terminfo/d/dg+color")) GTEST_SKIP() << "no dg+color description";
  for (const char* term : {"dg+color", "dg+color8"}) {
    SCOPED_TRACE(term);
    const auto got = run({std::string("TERM=") + term, "TERMINFO_DIRS=/usr/share/terminfo"});
    EXPECT_EQ(got.exit_status, 0);
    EXPECT_EQ(got.out, report("\x1b[32m", "\x1b[m"));
  }
}

// A reset that cannot be expanded ends the run as a failed write does: what was written stays,
// the complaint goes to standard error, status 101.
TEST_F(TerminalReset, UnexpandableResetEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(
      compile("reset-broken", "colors#8, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E[%z"));
  const auto got = run({"TERM=reset-broken", "TERMINFO=" + temp_.path().string()});
  EXPECT_EQ(got.exit_status, 101);
  EXPECT_EQ(got.out, "\nrunning 1 test\ntest tests::parse_hex_u32_rejects_decimal ... \x1b[32mok");
  EXPECT_EQ(got.err, "error: io error when listing tests: unknown operator `%z` at byte 2\n");
}

}  // namespace
