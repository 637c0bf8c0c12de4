// Checks that print what a document cannot carry as it stands: every JUnit document (on standard
// output and in XML_OUTPUT_FILE) is well-formed XML and every JSON line parses, with one worker
// and with four, and the witness check's result stays right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using testsupport::ChildResult;

ChildResult run_hostile(const std::vector<std::string>& args, const std::string& xml_file) {
  testsupport::ChildSpec spec;
  spec.path = HOSTILE_OUTPUT_PATH;
  spec.args = {HOSTILE_OUTPUT_PATH};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = testsupport::environment_with({{"CHECKRUN_BACKTRACE", std::nullopt},
                                            {"CHECKRUN_CHECK_THREADS", std::nullopt},
                                            {"XML_OUTPUT_FILE", xml_file}});
  return testsupport::run_child(spec);
}

const char* const THREADS[] = {"--test-threads=1", "--test-threads=4"};

TEST(HostileOutput, JunitDocumentsAreWellFormed) {
  if (!testsupport::have_command("xmllint")) GTEST_SKIP() << "xmllint is not available";
  for (const char* threads : THREADS) {
    SCOPED_TRACE(threads);
    const testsupport::TempDir dir;
    const std::string file = dir.file("test.xml");
    const ChildResult r = run_hostile({"--format", "junit", threads}, file);
    EXPECT_EQ(r.exit_status, 101) << r.err;
    EXPECT_NE(r.out.find("classname=\"hostile\" name=\"witness\" time=\"0\"/>"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("failures=\"3\""), std::string::npos) << r.out;
    const std::string out_path = dir.file("stdout.xml");
    testsupport::write_file(out_path, r.out);
    for (const std::string& path : {out_path, file}) {
      const auto [status, said] = testsupport::run_tool("xmllint --noout", path);
      EXPECT_EQ(status, 0) << path << ": " << said;
    }
    // The colour code is there in its debug form, not as the raw byte.
    EXPECT_NE(r.out.find("\\u{1b}[31mred\\u{1b}[0m"), std::string::npos) << r.out;
  }
}

TEST(HostileOutput, JsonLinesParse) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  for (const char* threads : THREADS) {
    SCOPED_TRACE(threads);
    const testsupport::TempDir dir;
    const ChildResult r = run_hostile({"--format", "json", threads}, dir.file("test.xml"));
    EXPECT_EQ(r.exit_status, 101) << r.err;
    const std::string path = dir.file("events.jsonl");
    testsupport::write_file(path, r.out);
    // Each line parses; the witness passed and the three others failed.
    const auto [status, said] = testsupport::run_tool(
        "python3 -c 'import json,sys\n"
        "events = [json.loads(l) for l in open(sys.argv[1], encoding=\"utf-8\")]\n"
        "done = sorted((e[\"name\"], e[\"event\"]) for e in events\n"
        "              if e[\"type\"] == \"test\" and e[\"event\"] != \"started\")\n"
        "print(done)'",
        path);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said,
              "[('hostile::colour_codes', 'failed'), ('hostile::control_bytes', 'failed'), "
              "('hostile::noncharacters', 'failed'), ('hostile::witness', 'ok')]\n");
  }
}

// Two runs writing one log file at the same time put their lines between each other's, never
// over them: every line of the file is a whole result line.
TEST(SharedLogFile, ConcurrentRunsKeepTheirLinesWhole) {
  for (const char* threads : THREADS) {
    SCOPED_TRACE(threads);
    const testsupport::TempDir dir;
    const std::string log = dir.file("shared.log");
    // The two runs write different lines, so that a line written over another shows.
    const auto run = [&](std::vector<std::string> more) {
      testsupport::ChildSpec spec;
      spec.path = MANY_CHECKS_PATH;
      spec.args = {MANY_CHECKS_PATH, threads, "--logfile", log};
      spec.args.insert(spec.args.end(), more.begin(), more.end());
      spec.env = testsupport::environment_with({{"CHECKRUN_CHECK_THREADS", std::nullopt}});
      return testsupport::run_child(spec);
    };
    ChildResult first;
    std::thread other([&] { first = run({}); });
    const ChildResult second = run({"--skip", "many::rows::1"});
    other.join();
    EXPECT_EQ(first.exit_status, 0) << first.err;
    EXPECT_EQ(second.exit_status, 0) << second.err;
    std::istringstream lines(testsupport::read_file(log));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      const std::string_view number = std::string_view(line).substr(
          std::min<std::size_t>(line.size(), std::string_view("ok many::rows::").size()));
      ASSERT_TRUE(line.starts_with("ok many::rows::") && !number.empty() &&
                  number.find_first_not_of("0123456789") == std::string_view::npos)
          << "line " << count << ": " << line;
    }
    // The later run's truncation may drop lines the other wrote before it, never its own: the
    // second run writes 889 lines, the first 2000.
    EXPECT_GE(count, 889u);
    EXPECT_LE(count, 2889u);
  }
}

}  // namespace
