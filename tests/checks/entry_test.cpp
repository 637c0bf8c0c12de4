// The scenery-bake executable refuses arguments that are not UTF-8 before any check output.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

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
    testsupport::ChildSpec spec;
    spec.path = SCENERY_BAKE_PATH;
    spec.args = {spec.path};
    spec.args.insert(spec.args.end(), c.args.begin(), c.args.end());
    spec.env = testsupport::environment_with({{"SCENERY_BACKTRACE", std::nullopt}});
    const testsupport::ChildResult r = testsupport::run_child(spec);
    EXPECT_EQ(r.exit_status, 101);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        testsupport::normalise(r.err, {.times = false,
                                       .thread_ids = true,
                                       .positions_after = "runner/check/process_start.cpp"}),
        "\nthread 'main' (TID) failed at runner/check/process_start.cpp:L:C:\n"
        "took the value of a result that holds an error: " +
            c.shown +
            "\n"
            "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n");
  }
}

// With a backtrace asked for, the statically linked program names the frames of its own code
// and ends: listing its loaded objects goes to the C library's function, never back into the
// runner's wrapper of it.
TEST(Entry, FailureBacktraceNamesTheProgramsFrames) {
  testsupport::ChildSpec spec;
  spec.path = SCENERY_BAKE_PATH;
  spec.args = {spec.path, "\xFF"};
  spec.env = testsupport::environment_with({{"SCENERY_BACKTRACE", "1"}});
  spec.timeout = std::chrono::seconds(60);
  const testsupport::ChildResult r = testsupport::run_child(spec);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_NE(r.err.find("\nstack backtrace:\n  0: main\n      at src/bin/scenery-bake/main.cpp:"),
            std::string::npos)
      << r.err;
}

}  // namespace
