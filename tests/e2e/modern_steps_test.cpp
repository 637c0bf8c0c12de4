// The steps for code in any modern C++, on a program of registered checks run as a child
// process: each new step's failure text byte for byte, and the steps that let a check go on in
// the pretty, JSON and JUnit reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/sanitized.hpp"

namespace {

using testsupport::normalise;
using testsupport::SANITIZED;

const std::string SOURCE = "tests/programs/modern_steps.cpp";
const std::string NOTE =
    "note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\n";

testsupport::ChildResult run(std::vector<std::string> args, std::vector<std::string> env = {}) {
  return testsupport::run_program(MODERN_STEPS_PATH, "modern_steps", args, env);
}

// Thread ids and times masked; positions kept, since they are the point.
std::string masked(const std::string& text) {
  return normalise(text, {.times = true, .thread_ids = true, .positions_after = std::nullopt});
}

std::string header(const std::string& check, int line, int column) {
  return "\nthread 'modern::" + check + "' (TID) failed at " + SOURCE + ":" + std::to_string(line) +
         ":" + std::to_string(column) + ":\n";
}

// One failing check at a time: its failure text in the failures section, as it captured it.
TEST(ModernSteps, FailureTextOfEachNewStep) {
  const struct {
    std::string check;
    std::string text;
  } cases[] = {
      {"throws_with_another_text",
       header("throws_with_another_text", 60, 3) +
           "expected `throw std::runtime_error(\"disk full\")` to throw `std::runtime_error` whose "
           "what() is \"disk empty\", but its what() is \"disk full\"\n"},
      {"throws_any_nothing", header("throws_any_nothing", 63, 38) +
                                 "expected `(void)0` to throw, but it threw nothing\n"},
      {"value_of_a_failed_result",
       header("value_of_a_failed_result", 66, 30) +
           "took the value of a result that holds an error: \"no route\"\n"},
      {"some_of_an_empty_maybe", header("some_of_an_empty_maybe", 69, 68) +
                                     "took the value of an optional that holds no value\n"},
      {"ne_uses_its_own_operator",
       header("ne_uses_its_own_operator", 77, 44) +
           "assertion `left != right` failed\n  left: <{anonymous}::Stubborn>\n right: "
           "<{anonymous}::Stubborn>\n"},
  };
  for (const auto& c : cases) {
    const std::string name = "modern::" + c.check;
    SCOPED_TRACE(name);
    const auto r = run({"--test-threads=1", "--exact", name});
    EXPECT_EQ(r.exit_status, 101);
    EXPECT_EQ(masked(r.out), "\nrunning 1 test\ntest " + name +
                                 " ... FAILED\n\nfailures:\n\n---- " + name + " stdout ----\n" +
                                 c.text + NOTE + "\n\nfailures:\n    " + name +
                                 "\n\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 "
                                 "measured; 14 filtered out; finished in X.XXs\n\n");
  }
  // The steps that hold pass, the compile-time step among them.
  const auto holds = run({"--exact", "modern::steps_that_hold"});
  EXPECT_EQ(holds.exit_status, 0);
}

// Two failures of steps that go on, then more of the check: both failure texts at their own
// positions, the one-time note once, what the check printed after them, and the check failed in
// every report.
TEST(ModernSteps, StepsThatGoOnInEachFormat) {
  const std::string name = "modern::goes_on_after_two_failures";
  const std::string first = header("goes_on_after_two_failures", 72, 3) +
                            "assertion `left == right` failed\n  left: 4\n right: 5\n";
  const std::string second = header("goes_on_after_two_failures", 73, 3) +
                             "assertion failed: std::string(\"abc\").empty()\n";
  const std::string captured = first + NOTE + second + "went on\n";

  const auto pretty = run({"--test-threads=1", "--exact", name});
  EXPECT_EQ(pretty.exit_status, 101);
  EXPECT_EQ(masked(pretty.out),
            "\nrunning 1 test\ntest " + name + " ... FAILED\n\nfailures:\n\n---- " + name +
                " stdout ----\n" + captured + "\n\nfailures:\n    " + name +
                "\n\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 14 filtered "
                "out; finished in X.XXs\n\n");

  // The formats need no development gate in a program of checks of one's own.
  const auto json = run({"--format=json", "--exact", name});
  EXPECT_EQ(json.exit_status, 101);
  std::string escaped;
  for (const char c : captured) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '"') {
      escaped += "\\\"";
    } else {
      escaped += c;
    }
  }
  const std::string json_out = masked(json.out);
  EXPECT_NE(json_out.find("{ \"type\": \"test\", \"name\": \"" + name +
                          "\", \"event\": \"failed\", \"stdout\": \"" + escaped + "\" }\n"),
            std::string::npos)
      << json_out;

  const auto junit = run({"--format=junit", "--exact", name});
  EXPECT_EQ(junit.exit_status, 101);
  const std::string junit_out = masked(junit.out);
  EXPECT_NE(junit_out.find("failures=\"1\" tests=\"1\""), std::string::npos) << junit_out;
  EXPECT_NE(junit_out.find("<testcase classname=\"modern\" name=\"goes_on_after_two_failures"
                           "\" time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[]]>&#xA;<!"
                           "[CDATA[thread 'modern::goes_on_after_two_failures' (TID) failed at " +
                           SOURCE + ":72:3:]]>"),
            std::string::npos)
      << junit_out;
  EXPECT_NE(junit_out.find("<![CDATA[went on]]>"), std::string::npos) << junit_out;
}

}  // namespace

namespace {

// A program of checks of one's own reads CHECKRUN_ settings, and no SCENERY_ ones.
TEST(ModernSteps, ProgramOfItsOwnReadsCheckrunSettings) {
  const auto bad = run({"--exact", "modern::steps_that_hold"}, {"CHECKRUN_CHECK_THREADS=0"});
  EXPECT_EQ(bad.exit_status, 101);
  EXPECT_NE(bad.err.find("CHECKRUN_CHECK_THREADS is `0`, should be a positive integer\n"),
            std::string::npos)
      << bad.err;
  const auto other = run({"--exact", "modern::steps_that_hold"}, {"SCENERY_CHECK_THREADS=0"});
  EXPECT_EQ(other.exit_status, 0) << other.err;
  const auto traced = run({"--exact", "modern::throws_any_nothing"}, {"CHECKRUN_BACKTRACE=1"});
  // The frame of the check's body is named after the check.
  EXPECT_NE(
      traced.out.find("but it threw nothing\nstack backtrace:\n  0: modern::throws_any_nothing\n"),
      std::string::npos)
      << traced.out;
  // Other development options stay behind the gate, which names the program's variable.
  const auto gate = run({"-Z", "unstable-options"});
  EXPECT_EQ(gate.err,
            "error: the option `Z` is only accepted on the development channel (set "
            "CHECKRUN_CHECK_UNSTABLE to enable it)\n");
}

// Naming a backtrace's frames reads the tables of the frames' own objects only. The short form
// of a check's failure shows frames of the program alone, and reads no library; the full form
// shows the C library's thread start too, and reads the C library but no library without a frame.
TEST(ModernSteps, BacktracesReadOnlyTheObjectsOfTheirFrames) {
  if (SANITIZED) GTEST_SKIP() << "a sanitizer's runtime must come first among the libraries";
  const std::string log = testing::TempDir() + "modern_steps_opened_" +
                          testing::UnitTest::GetInstance()->current_test_info()->name();
  const auto opened = [&log](const std::string& style) {
    std::remove(log.c_str());
    const auto traced =
        run({"--exact", "modern::throws_any_nothing"},
            {"CHECKRUN_BACKTRACE=" + style, "LD_PRELOAD=" OPEN_LOG_PATH, "OPEN_LOG=" + log});
    EXPECT_EQ(traced.exit_status, 101);
    EXPECT_NE(traced.out.find("stack backtrace:\n"), std::string::npos) << traced.out;
    EXPECT_NE(traced.out.find(": modern::throws_any_nothing"), std::string::npos) << traced.out;
    std::vector<std::string> paths;
    std::ifstream in(log);
    for (std::string path; std::getline(in, path);) paths.push_back(path);
    std::remove(log.c_str());
    return paths;
  };
  const auto any_of = [](const std::vector<std::string>& paths, const std::string& part) {
    for (const std::string& path : paths) {
      if (path.find(part) != std::string::npos) return true;
    }
    return false;
  };

  const std::vector<std::string> short_form = opened("1");
  EXPECT_TRUE(any_of(short_form, "/proc/self/exe")) << testing::PrintToString(short_form);
  EXPECT_FALSE(any_of(short_form, ".so")) << testing::PrintToString(short_form);
  EXPECT_FALSE(any_of(short_form, "/usr/lib/debug/")) << testing::PrintToString(short_form);

  const std::vector<std::string> full = opened("full");
  EXPECT_TRUE(any_of(full, "/proc/self/exe")) << testing::PrintToString(full);
  EXPECT_TRUE(any_of(full, "libc.so")) << testing::PrintToString(full);
  EXPECT_FALSE(any_of(full, "libm.so")) << testing::PrintToString(full);
  EXPECT_FALSE(any_of(full, "ld-linux")) << testing::PrintToString(full);
}

}  // namespace

namespace {

// A table check is one check per row, named by its label or its index: listed, filtered and
// reported as such, a failing row under its own name.
TEST(ModernSteps, TableChecksAreOneCheckPerRow) {
  const auto listed = run({"--list", "modern::well_known_ports", "modern::evens_by_index"});
  EXPECT_EQ(listed.out,
            "modern::evens_by_index::0: test\nmodern::evens_by_index::1: test\n"
            "modern::evens_by_index::2: test\nmodern::well_known_ports::http: test\n"
            "modern::well_known_ports::https: test\nmodern::well_known_ports::odd: test\n\n"
            "6 tests, 0 benchmarks\n");
  const auto one = run({"--exact", "modern::well_known_ports::https"});
  EXPECT_EQ(one.exit_status, 0) << one.out;
  EXPECT_NE(one.out.find("test modern::well_known_ports::https ... ok\n"), std::string::npos);
  EXPECT_NE(one.out.find("1 passed; 0 failed; 0 ignored; 0 measured; 14 filtered out"),
            std::string::npos)
      << one.out;
  const auto rows = run({"--test-threads", "1", "modern::evens_by_index"});
  EXPECT_EQ(rows.exit_status, 101);
  EXPECT_NE(masked(rows.out).find("test modern::evens_by_index::2 ... FAILED\n"), std::string::npos)
      << rows.out;
  EXPECT_NE(
      masked(rows.out).find("\nthread 'modern::evens_by_index::2' (TID) failed at " + SOURCE + ":"),
      std::string::npos)
      << rows.out;
  EXPECT_NE(rows.out.find("2 passed; 1 failed;"), std::string::npos) << rows.out;
}

}  // namespace

namespace {

// A registered check may be marked ignored, with or without a reason: listed, skipped unless
// asked for, and described as the reports describe any ignored check.
TEST(ModernSteps, RegisteredChecksMarkedIgnored) {
  const auto skipped = run({"--test-threads", "1", "modern::ignored"});
  EXPECT_EQ(skipped.exit_status, 0);
  EXPECT_EQ(masked(skipped.out),
            "\nrunning 2 tests\ntest modern::ignored_plainly ... ignored\ntest "
            "modern::ignored_with_reason ... ignored\n\ntest result: ok. 0 passed; 0 failed; 2 "
            "ignored; 0 measured; 13 filtered out; finished in X.XXs\n\n");
  const auto asked = run({"--test-threads", "1", "--ignored", "modern::ignored"});
  EXPECT_EQ(asked.exit_status, 101);
  EXPECT_NE(asked.out.find("0 passed; 2 failed; 0 ignored;"), std::string::npos) << asked.out;
  const auto listed = run({"--list", "--format", "json", "modern::ignored_with_reason"});
  EXPECT_NE(listed.out.find("\"name\": \"modern::ignored_with_reason\", \"ignore\": true, "
                            "\"ignore_message\": \"needs a disk\""),
            std::string::npos)
      << listed.out;
}

}  // namespace
