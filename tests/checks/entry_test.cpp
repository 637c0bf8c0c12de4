// The scenery-bake executable refuses arguments that are not UTF-8 before any check output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/subprocess.hpp"

namespace {

// The main thread fails with the argument in debug form, status 101, nothing on stdout: the
// byte 0xFF alone, and a bad filter after a valid option.
TEST(Entry, NonUtf8ArgumentFailsWith101) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {{{"\xFF"}, R"("\xFF")"},
                        {{"--list", "tests::x\xFFy"}, R"("tests::x\xFFy")"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    testsupport::ProcessSpec spec;
    spec.args = {std::string(SCENERY_BINARY_DIR) + "/src/bin/scenery-bake/scenery-bake"};
    spec.args.insert(spec.args.end(), c.args.begin(), c.args.end());
    spec.env = {{"SCENERY_BACKTRACE", std::nullopt}};
    const testsupport::ProcessResult r = testsupport::run_process(spec);
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        testsupport::without_positions(testsupport::without_thread_ids(r.err),
                                       "runner/check/process_start.cpp"),
        "\nthread 'main' (TID) failed at runner/check/process_start.cpp:L:C:\n"
        "took the value of a result that holds an error: " +
            c.shown +
            "\n"
            "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n");
  }
}

}  // namespace
