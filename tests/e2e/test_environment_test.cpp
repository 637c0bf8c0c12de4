// A build system's test environment, on the built scenery-bake and stop probe: shards, the JUnit
// file, the premature-exit marker, the filter, and their errors.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {
namespace {

using namespace testsupport;
using namespace std::chrono_literals;

ChildResult bake(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return run_program(E2E_SCENERY_BAKE_PATH, "scenery-bake", args, env);
}

// The names of the checks a pretty report says passed.
std::vector<std::string> passed_names(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("test ") && line.ends_with(" ... ok"))
      names.push_back(line.substr(5, line.size() - 5 - 7));
  }
  return names;
}

std::vector<std::string> all_names() {
  const ChildResult listed = bake({"--list", "--format=terse"}, {});
  std::vector<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(": test")) names.push_back(line.substr(0, line.size() - 6));
  }
  return names;
}

// For totals 1 to 5, the shards together run every check exactly once, and the status file is
// touched.
TEST(TestEnvironment, ShardsRunEveryCheckExactlyOnce) {
  const std::vector<std::string> every = all_names();
  ASSERT_EQ(every.size(), 16u);
  for (std::size_t total = 1; total <= 5; ++total) {
    std::map<std::string, int> runs;
    for (std::size_t index = 0; index < total; ++index) {
      SCOPED_TRACE(std::to_string(index) + " of " + std::to_string(total));
      TempDir dir;
      const std::string status = dir.file("status");
      const ChildResult r =
          bake({"--test-threads=2"},
               {"TEST_TOTAL_SHARDS=" + std::to_string(total),
                "TEST_SHARD_INDEX=" + std::to_string(index), "TEST_SHARD_STATUS_FILE=" + status});
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_TRUE(std::filesystem::exists(status));
      const std::vector<std::string> names = passed_names(r.out);
      // The shard is every total-th check of the selection, from the index on.
      std::vector<std::string> expected;
      for (std::size_t at = index; at < every.size(); at += total) expected.push_back(every[at]);
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, expected);
      for (const std::string& name : names) ++runs[name];
    }
    EXPECT_EQ(runs.size(), every.size());
    for (const auto& [name, count] : runs) EXPECT_EQ(count, 1) << name;
  }
  // A shard's counts and a shard of a selection are the goldens scenery-bake/shard_*.
}

// Shard values that cannot be used end the run before anything runs.
TEST(TestEnvironment, ShardErrors) {
  const struct {
    std::string total, index, message;
  } cases[] = {
      {"x", "0", "error: TEST_TOTAL_SHARDS is not a decimal number: `x`\n"},
      {"3", "-1", "error: TEST_SHARD_INDEX is not a decimal number: `-1`\n"},
      {"3", "+1", "error: TEST_SHARD_INDEX is not a decimal number: `+1`\n"},
      {"3", "3", "error: TEST_SHARD_INDEX (3) is not below TEST_TOTAL_SHARDS (3)\n"},
      {"0", "0", "error: TEST_SHARD_INDEX (0) is not below TEST_TOTAL_SHARDS (0)\n"},
      {"99999999999999999999", "0",
       "error: TEST_TOTAL_SHARDS is not a decimal number: `99999999999999999999`\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total + " " + c.index);
    TempDir dir;
    const std::string marker = dir.file("premature");
    const ChildResult r = bake({}, {"TEST_TOTAL_SHARDS=" + c.total, "TEST_SHARD_INDEX=" + c.index,
                                    "TEST_PREMATURE_EXIT_FILE=" + marker});
    EXPECT_EQ(r.exit_status, 101);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

// The JUnit file holds what --format junit writes, whatever goes to standard output; with both,
// the two are the same bytes.
TEST(TestEnvironment, JunitFileIsTheJunitReport) {
  TempDir dir;
  const std::string file = dir.file("test.xml");
  const std::vector<std::string> unstable = {"SCENERY_CHECK_UNSTABLE=1"};
  // One worker, so that the results come in the same order every time.
  const ChildResult junit =
      bake({"--test-threads=1", "-Zunstable-options", "--format=junit"}, unstable);
  ASSERT_EQ(junit.exit_status, 0);

  const ChildResult pretty = bake({"--test-threads=1"}, {"XML_OUTPUT_FILE=" + file});
  EXPECT_EQ(pretty.exit_status, 0);
  EXPECT_TRUE(pretty.out.starts_with("\nrunning 16 tests\ntest tests::"));
  EXPECT_EQ(read_file(file), junit.out);

  const ChildResult both = bake({"--test-threads=1", "-Zunstable-options", "--format=junit"},
                                {"SCENERY_CHECK_UNSTABLE=1", "XML_OUTPUT_FILE=" + file});
  EXPECT_EQ(both.exit_status, 0);
  EXPECT_EQ(read_file(file), both.out);
  EXPECT_EQ(both.out, junit.out);

  // A file that cannot be made is an I/O error before anything runs.
  const ChildResult unwritable = bake({}, {"XML_OUTPUT_FILE=" + dir.file("missing/test.xml")});
  EXPECT_EQ(unwritable.exit_status, 101);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err,
            "error: io error when listing tests: No such file or directory (os error 2)\n");
}

// The marker of a premature exit is there while the run goes on and gone when it ends, passed
// or failed; a crash and an interrupt leave it, and the JUnit file is complete after both.
TEST(TestEnvironment, PrematureExitMarkerAndJunitFileAfterCrashAndInterrupt) {
  TempDir dir;
  const std::string marker = dir.file("premature");
  const std::string xml = dir.file("test.xml");
  const std::vector<std::string> env = {"TEST_PREMATURE_EXIT_FILE=" + marker,
                                        "XML_OUTPUT_FILE=" + xml};
  EXPECT_EQ(bake({}, env).exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(bake({"--exact", "tests::none"}, env).exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
  if (SANITIZED) GTEST_SKIP() << "the runner leaves signals to the sanitizer in this build";

  ChildSpec spec;
  spec.path = E2E_STOP_PROBE_PATH;
  spec.env = base_environment();
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.timeout = 30s;

  // A failing run: the crash of one check.
  spec.args = {"stop", "--exact", "threads::crashes_in_thread"};
  const ChildResult crashed = run_child(spec);
  EXPECT_EQ(crashed.signal, SIGSEGV);
  EXPECT_TRUE(std::filesystem::exists(marker));
  const std::string crash_doc = read_file(xml);
  EXPECT_TRUE(crash_doc.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites>"));
  EXPECT_NE(crash_doc.find("name=\"threads::crashes_in_thread\" time=\"0\"><failure "
                           "message=\"received signal SIGSEGV (11, Segmentation fault)\""),
            std::string::npos)
      << crash_doc;
  EXPECT_TRUE(crash_doc.ends_with("</testsuite></testsuites>\n")) << crash_doc;

  // A run ended by the build system's SIGTERM: the check still running is named.
  std::filesystem::remove(marker);
  spec.args = {"stop", "--test-threads=2", "--exact", "blocks::a"};
  spec.env.push_back("STOP_PROBE_BLOCKING=1");
  spec.signals = {{"all waiting\n", SIGTERM, 0ms, true}};
  const ChildResult interrupted = run_child(spec);
  EXPECT_EQ(interrupted.signal, SIGTERM);
  EXPECT_TRUE(std::filesystem::exists(marker));
  const std::string interrupt_doc = read_file(xml);
  EXPECT_TRUE(std::regex_search(
      interrupt_doc, std::regex("name=\"blocks::a\" time=\"0\"><failure message=\"interrupted by "
                                "SIGTERM \\(15\\) after [0-9]+\\.[0-9] s\"")))
      << interrupt_doc;
  EXPECT_TRUE(interrupt_doc.ends_with("</testsuite></testsuites>\n")) << interrupt_doc;
}

// The JUnit file is whole or not there: a run killed before its report ends leaves no file at
// the path (nor an earlier run's), so that the build system writes its own; a check that calls
// _exit still gets a whole document.
TEST(TestEnvironment, JunitFileIsWholeOrAbsent) {
  TempDir dir;
  const std::string xml = dir.file("test.xml");
  write_file(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites>an earlier run's");

  ChildSpec spec;
  spec.path = E2E_STOP_PROBE_PATH;
  spec.env = base_environment();
  spec.env.push_back("XML_OUTPUT_FILE=" + xml);
  spec.env.push_back("STOP_PROBE_BLOCKING=1");
  spec.timeout = 30s;
  spec.args = {"stop", "--test-threads=2", "--exact", "blocks::a"};
  spec.signals = {{"all waiting\n", SIGKILL, 0ms, true}};
  const ChildResult killed = run_child(spec);
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_FALSE(std::filesystem::exists(xml));
  // What the killed run had written stays under its partial name, never at the path.
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry);
  ASSERT_EQ(left.size(), 1u);
  const std::string name = left[0].filename().string();
  EXPECT_TRUE(name.starts_with("test.xml.") && name.ends_with(".partial") &&
              name.find_first_not_of("0123456789", 9) == name.size() - 8)
      << name;
  std::filesystem::remove(left[0]);

  if (SANITIZED) GTEST_SKIP() << "the runner leaves ends of the process to the sanitizer";
  spec.signals.clear();
  spec.args = {"stop", "--test-threads=1", "--exact", "exits::underscore_exit"};
  const ChildResult exited = run_child(spec);
  EXPECT_EQ(exited.exit_status, 101);
  const std::string doc = read_file(xml);
  EXPECT_NE(doc.find("name=\"exits::underscore_exit\" time=\"0\"><failure message=\"check "
                     "called _exit(0)\""),
            std::string::npos)
      << doc;
  EXPECT_TRUE(doc.ends_with("</testsuite></testsuites>\n")) << doc;
  // Nothing but the document is left beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1u);
}

// Every ending that the runner sees leaves a whole document at the path, naming the check that
// ended the run: a crash, exit, _exit, _Exit, quick_exit and exec in a check, on one worker and
// on several.
TEST(TestEnvironment, JunitFileIsWholeAfterEveryEndingInACheck) {
  if (SANITIZED) GTEST_SKIP() << "the runner leaves ends of the process to the sanitizer";
  const struct {
    std::string check;
    std::string message;
  } cases[] = {
      {"threads::crashes_in_thread", "received signal SIGSEGV (11, Segmentation fault)"},
      {"exits::zero", "check called exit(0)"},
      {"exits::underscore_exit", "check called _exit(0)"},
      {"exits::capital_exit", "check called _Exit(0)"},
      {"exits::quick_exit", "check called quick_exit(0)"},
      {"exits::exec", "check called execl"},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"1", "2"}) {
      SCOPED_TRACE(c.check + ", " + threads + " workers");
      TempDir dir;
      const std::string xml = dir.file("test.xml");
      ChildSpec spec;
      spec.path = E2E_STOP_PROBE_PATH;
      spec.env = base_environment();
      spec.env.push_back("XML_OUTPUT_FILE=" + xml);
      spec.timeout = 30s;
      spec.args = {"stop", std::string("--test-threads=") + threads, "--exact", "blocks::passes",
                   c.check};
      const ChildResult r = run_child(spec);
      EXPECT_FALSE(r.timed_out);
      EXPECT_TRUE(xml_well_formed(xml));
      const std::string doc = read_file(xml);
      EXPECT_NE(doc.find("name=\"" + c.check + "\" time=\"0\"><failure message=\"" + c.message +
                         "\" type=\"assert\"/>"),
                std::string::npos)
          << doc;
      EXPECT_TRUE(doc.ends_with("</testsuite></testsuites>\n")) << doc;
    }
  }
}

// A check that calls std::terminate, on its own thread or on one it started: standard output and
// standard error are what they are without the file (the captured bytes, then the failure text,
// then the abort), and the document is whole, with the check failed by the terminate's text and
// its captured bytes; on one worker and on several.
TEST(TestEnvironment, JunitFileIsWholeAfterTerminate) {
  if (SANITIZED) GTEST_SKIP() << "the runner leaves ends of the process to the sanitizer";
  const struct {
    std::string check;
    std::string message;
    std::string captured;
  } cases[] = {
      {"terminates_in_thread", "std::terminate was called without an active exception",
       "printed by the check]]>&#xA;<![CDATA[printed by the started thread]]>&#xA;<![CDATA["},
      {"throws_through_noexcept",
       "std::terminate was called with an uncaught exception of type `std::runtime_error`: the "
       "resource went away",
       "printed before the throw]]>&#xA;<![CDATA["},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"1", "2"}) {
      SCOPED_TRACE(c.check + ", " + threads + " workers");
      TempDir dir;
      const std::string xml = dir.file("test.xml");
      ChildSpec spec;
      spec.path = E2E_FAULT_PROBE_PATH;
      spec.env = base_environment();
      spec.timeout = 30s;
      spec.args = {"fault", std::string("--test-threads=") + threads, "--exact", "fault::passes",
                   "fault::" + c.check};
      const ChildResult plain = run_child(spec);
      spec.env.push_back("XML_OUTPUT_FILE=" + xml);
      const ChildResult r = run_child(spec);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.signal, SIGABRT);
      if (std::string(threads) == "1") {
        EXPECT_EQ(normalise(r.out), normalise(plain.out));
        EXPECT_EQ(normalise(r.err), normalise(plain.err));
      }
      EXPECT_TRUE(xml_well_formed(xml));
      const std::string doc = read_file(xml);
      EXPECT_NE(doc.find("<testcase classname=\"unknown\" name=\"fault::" + c.check +
                         "\" time=\"0\"><failure message=\"" + c.message +
                         "\" type=\"assert\"/><system-out><![CDATA[" + c.captured),
                std::string::npos)
          << doc;
      EXPECT_TRUE(doc.ends_with("</testsuite></testsuites>\n")) << doc;
    }
  }
}

// A run that stops on a failure of standard output (a full disk, a reader gone) or of the log
// file still leaves a whole document, holding the results handled before the failure, or none
// when it stopped before the first; the status and the error on standard error are those of the
// failure; on one worker and on several.
TEST(TestEnvironment, JunitFileIsWholeAfterAnOutputFailure) {
  const struct {
    std::string name;
    Stream out;
    std::vector<std::string> args;
    std::string error;
    std::size_t results;  // the document's test cases
  } cases[] = {
      {"standard output on /dev/full",
       Stream::DevFull,
       {},
       "No space left on device (os error 28)",
       0},
      {"standard output without reader", Stream::BrokenPipe, {}, "Broken pipe (os error 32)", 0},
      {"log file on /dev/full",
       Stream::Pipe,
       {"--logfile", "/dev/full"},
       "No space left on device (os error 28)",
       1},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(c.name + ", " + threads + " workers");
      TempDir dir;
      const std::string xml = dir.file("test.xml");
      std::vector<std::string> args = {std::string("--test-threads=") + threads};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ChildResult r = run_program(E2E_SCENERY_BAKE_PATH, "scenery-bake", args,
                                        {"XML_OUTPUT_FILE=" + xml}, c.out);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_status, 101);
      const std::string deprecated = c.args.empty() ? "" : "warning: `--logfile` is deprecated";
      EXPECT_EQ(r.err, deprecated + "error: io error when listing tests: " + c.error + "\n");
      // Stopped before any result, the run leaves no document that would read as one that
      // failed nothing; the build system writes its own.
      if (c.results == 0) {
        EXPECT_FALSE(std::filesystem::exists(xml));
        continue;
      }
      EXPECT_TRUE(xml_well_formed(xml));
      const std::string doc = read_file(xml);
      EXPECT_NE(doc.find("<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
                         "failures=\"0\" tests=\"16\" skipped=\"0\" >"),
                std::string::npos)
          << doc;
      std::size_t results = 0;
      for (std::size_t at = doc.find("<testcase "); at != std::string::npos;
           at = doc.find("<testcase ", at + 1)) {
        ++results;
      }
      EXPECT_EQ(results, c.results) << doc;
      EXPECT_TRUE(doc.ends_with("<system-out/><system-err/></testsuite></testsuites>\n")) << doc;
    }
  }
}

// The build system's filter is one more filter, as a free argument would be.
TEST(TestEnvironment, FilterIsOneMoreFilter) {
  // Alone, its run is the golden scenery-bake/testbridge_filter.
  const ChildResult with_argument =
      bake({"--test-threads=1", "bake_mode"}, {"TESTBRIDGE_TEST_ONLY=parse_hex"});
  EXPECT_EQ(passed_names(with_argument.out),
            (std::vector<std::string>{"tests::bake_mode_parse_round_trip",
                                      "tests::parse_hex_u32_accepts_prefixed_and_bare",
                                      "tests::parse_hex_u32_rejects_decimal"}));
  // Empty, it selects nothing of its own.
  EXPECT_EQ(passed_names(bake({}, {"TESTBRIDGE_TEST_ONLY="}).out).size(), 16u);
}

}  // namespace
}  // namespace e2e
