// Checks that take all the memory the process may have and keep it for good, one letting
// std::bad_alloc escape and one failing a step, beside a witness that passes, run under a limit
// of the address space: both are reported failed with their failure texts, the witness passed,
// and the report is finished in every format (the JUnit documents well-formed, every JSON line
// parsed), with one worker and with four, and the run ends with the failure status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using testsupport::ChildResult;

// Room for the program, its threads and its arenas, far less than the checks try to take.
constexpr unsigned long ADDRESS_SPACE_LIMIT = 1UL << 30;

const char* const THREADS[] = {"--test-threads=1", "--test-threads=4"};

// What each of the two checks' failure texts says, up to the one-time note that follows the
// first of them (which one is first depends on the workers).
const std::string THROWS_TEXT =
    "\nthread 'memory::holds_all_and_throws' (TID) failed at "
    "tests/programs/out_of_memory.cpp:32:1:\n"
    "check threw an exception of type `std::bad_alloc`\n";
const std::string STEP_TEXT =
    "\nthread 'memory::holds_all_and_fails_a_step' (TID) failed at "
    "tests/programs/out_of_memory.cpp:38:1:\n"
    "check threw an exception of type `std::bad_alloc`\n";
const std::string NOTE =
    "note: run with `CHECKRUN_BACKTRACE=1` environment variable to display a backtrace\n";

// Why the cases are skipped in a sanitizer build.
const char* const SANITIZED_REASON =
    "a sanitizer's runtime maps far more address space than the limit allows, so the program "
    "cannot start under it";

ChildResult run_out_of_memory(const std::vector<std::string>& args, const std::string& xml_file) {
  testsupport::ChildSpec spec;
  spec.path = OUT_OF_MEMORY_PATH;
  spec.args = {OUT_OF_MEMORY_PATH};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = testsupport::base_environment();
  spec.env.push_back("XML_OUTPUT_FILE=" + xml_file);
  spec.env.push_back("CHECKRUN_CHECK_UNSTABLE=1");
  spec.address_space_limit = ADDRESS_SPACE_LIMIT;
  spec.timeout = std::chrono::seconds(60);
  return testsupport::run_child(spec);
}

// Ended by itself with the failure status, and said nothing on standard error.
void expect_failed_run(const ChildResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_EQ(r.err, "");
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(OutOfMemory, PrettyReportIsFinished) {
  if (testsupport::SANITIZED) GTEST_SKIP() << SANITIZED_REASON;
  for (const char* threads : THREADS) {
    SCOPED_TRACE(threads);
    const testsupport::TempDir dir;
    const ChildResult r = run_out_of_memory({threads}, dir.file("test.xml"));
    expect_failed_run(r);
    const std::string out = testsupport::normalise(r.out, {.positions_after = std::nullopt});
    EXPECT_NE(out.find("test memory::witness ... ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("---- memory::holds_all_and_throws stdout ----\n" + THROWS_TEXT),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("---- memory::holds_all_and_fails_a_step stdout ----\n" + STEP_TEXT),
              std::string::npos)
        << out;
    EXPECT_EQ(count_of(out, NOTE), 1U) << out;
    EXPECT_TRUE(
        out.ends_with("\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; "
                      "0 filtered out; finished in X.XXs\n\n"))
        << out;
  }
}

TEST(OutOfMemory, JunitDocumentsAreFinished) {
  if (testsupport::SANITIZED) GTEST_SKIP() << SANITIZED_REASON;
  if (!testsupport::have_command("xmllint")) GTEST_SKIP() << "xmllint is not available";
  for (const char* threads : THREADS) {
    SCOPED_TRACE(threads);
    const testsupport::TempDir dir;
    const std::string file = dir.file("test.xml");
    const ChildResult r = run_out_of_memory({"--format", "junit", threads}, file);
    expect_failed_run(r);
    const std::string out_path = dir.file("stdout.xml");
    testsupport::write_file(out_path, r.out);
    for (const std::string& path : {out_path, file}) {
      const std::string document = testsupport::read_file(path);
      EXPECT_NE(document.find("failures=\"2\" tests=\"3\""), std::string::npos) << document;
      EXPECT_NE(document.find("classname=\"memory\" name=\"witness\" time=\"0\"/>"),
                std::string::npos)
          << document;
      EXPECT_EQ(count_of(document, "<failure type=\"assert\"/>"), 2U) << document;
      EXPECT_EQ(count_of(document, "<![CDATA[check threw an exception of type `std::bad_alloc`]]>"),
                2U)
          << document;
      EXPECT_TRUE(document.ends_with("</testsuite></testsuites>\n")) << document;
      const auto [status, said] = testsupport::run_tool("xmllint --noout", path);
      EXPECT_EQ(status, 0) << path << ": " << said;
    }
  }
}

TEST(OutOfMemory, JsonEventsAreFinished) {
  if (testsupport::SANITIZED) GTEST_SKIP() << SANITIZED_REASON;
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  for (const char* threads : THREADS) {
    SCOPED_TRACE(threads);
    const testsupport::TempDir dir;
    const ChildResult r = run_out_of_memory({"-Zunstable-options", "--format", "json", threads},
                                            dir.file("test.xml"));
    expect_failed_run(r);
    const std::string path = dir.file("events.jsonl");
    testsupport::write_file(path, r.out);
    // Each line parses; each check's end says how it ended and whether its output holds the
    // failure's message; the last line closes the run.
    const auto [status, said] = testsupport::run_tool(
        "python3 -c 'import json,sys\n"
        "events = [json.loads(l) for l in open(sys.argv[1], encoding=\"utf-8\")]\n"
        "text = \"check threw an exception of type `std::bad_alloc`\\n\"\n"
        "done = sorted((e[\"name\"], e[\"event\"], text in e.get(\"stdout\", \"\"))\n"
        "              for e in events if e[\"type\"] == \"test\" and e[\"event\"] != "
        "\"started\")\n"
        "last = events[-1]\n"
        "print(done, last[\"type\"], last[\"event\"], last[\"passed\"], last[\"failed\"])'",
        path);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said,
              "[('memory::holds_all_and_fails_a_step', 'failed', True), "
              "('memory::holds_all_and_throws', 'failed', True), "
              "('memory::witness', 'ok', False)] suite failed 1 2\n")
        << r.out;
  }
}

}  // namespace
