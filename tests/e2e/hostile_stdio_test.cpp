// Checks that close, reopen or rebuffer the C library's stdout and stderr, or close or reuse
// descriptor 1 (hostile_stdio.cpp), each run beside two witnesses, with one worker and with four,
// in the pretty and the JUnit report: the run ends by itself with every result right, each
// check's output is its own, the log file and XML_OUTPUT_FILE are complete, and a sanitizer has
// nothing to say. The bytes of whole runs with one worker are goldens of the capture's case list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using testsupport::ChildResult;

const char* const THREADS[] = {"--test-threads=1", "--test-threads=4"};

// The witnesses' output as the pretty report shows it.
constexpr std::string_view PASSING_WITNESS =
    "---- stdio::witness_passes stdout ----\n"
    "witness_passes: printf\n"
    "witness_passes: fprintf to stderr\n"
    "witness_passes: std::cout\n"
    "witness_passes: fwrite\n\n";
constexpr std::string_view FAILING_WITNESS =
    "---- stdio::witness_fails stdout ----\n"
    "witness_fails: printf\n"
    "witness_fails: fputs to stderr\n"
    "witness_fails: std::cout\n"
    "witness_fails: puts\n\n"
    "thread 'stdio::witness_fails' (";
// ... and as the JUnit document holds it.
constexpr std::string_view FAILING_WITNESS_XML =
    "<system-out><![CDATA[witness_fails: printf]]>&#xA;"
    "<![CDATA[witness_fails: fputs to stderr]]>&#xA;"
    "<![CDATA[witness_fails: std::cout]]>&#xA;"
    "<![CDATA[witness_fails: puts]]>&#xA;&#xA;"
    "<![CDATA[thread 'stdio::witness_fails' (";

// Runs the checks named (and the two witnesses) with XML_OUTPUT_FILE and a log file in `dir`.
ChildResult run_beside_witnesses(const std::string& check, const std::vector<std::string>& args,
                                 const testsupport::TempDir& dir) {
  testsupport::ChildSpec spec;
  spec.path = HOSTILE_STDIO_PATH;
  spec.args = {HOSTILE_STDIO_PATH,     "--logfile",
               dir.file("log"),        "--exact",
               "stdio::" + check,      "stdio::witness_fails",
               "stdio::witness_passes"};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = testsupport::base_environment();
  // A buffer on a check's stack read after the check returned is a report of its own.
  std::string asan = "ASAN_OPTIONS=detect_stack_use_after_return=1";
  const auto given = std::find_if(spec.env.begin(), spec.env.end(), [](const std::string& v) {
    return v.starts_with("ASAN_OPTIONS=");
  });
  if (given != spec.env.end()) {
    asan = *given + ":detect_stack_use_after_return=1";
    spec.env.erase(given);
  }
  spec.env.push_back(asan);
  spec.env.push_back("XML_OUTPUT_FILE=" + dir.file("test.xml"));
  spec.timeout = std::chrono::seconds(30);
  return testsupport::run_child(spec);
}

bool well_formed(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

bool have_xmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The run ended by itself with the results right, finished its log file and XML_OUTPUT_FILE, and
// wrote no diagnostic (a sanitizer's report among them) beyond the log file's warning.
void expect_whole_run(const ChildResult& r, const std::string& check,
                      const testsupport::TempDir& dir) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.exit_status, 101) << r.err;
  EXPECT_EQ(r.err, "warning: `--logfile` is deprecated");
  EXPECT_EQ(sorted_lines(testsupport::read_file(dir.file("log"))),
            (std::vector<std::string>{"failed stdio::witness_fails", "ok stdio::" + check,
                                      "ok stdio::witness_passes"}));
  const std::string xml = testsupport::read_file(dir.file("test.xml"));
  EXPECT_NE(xml.find(R"(failures="1" tests="3")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(FAILING_WITNESS_XML), std::string::npos) << xml;
  if (have_xmllint()) {
    EXPECT_TRUE(well_formed(dir.file("test.xml"))) << xml;
  }
}

// Each check and what it leaves in its own output, as the pretty report shows it.
struct Case {
  const char* check;
  const char* output;
};
const Case CASES[] = {
    {"closes_stdout", "before stdout is closed\n"},
    {"closes_stderr", "before stderr is closed\n"},
    {"reopens_stdout", "before stdout is reopened\n"},
    {"buffers_stdout_on_its_stack", "stdout given a buffer on the stack\n"},
    {"buffers_stdout_with_setbuf", "stdout given a buffer by setbuf\n"},
    {"buffers_stderr_by_line", "stderr given a line buffer\nand a line without its end"},
    {"unbuffers_stdout", "stdout made unbuffered\n"},
    {"replaces_stdout", "std::cout beside a stream of its own\n\n"},
    {"descriptor_1_closed", "before descriptor 1 is closed\n"},
    {"descriptor_1_reused", "before descriptor 1 is reused\n"},
};

TEST(HostileStdio, PrettyReportKeepsEveryCheckToItsOwnOutput) {
  for (const Case& c : CASES) {
    for (const char* threads : THREADS) {
      // A check that puts a stream of its own in place of stdout has it printed into by the
      // checks that run beside it, until it ends.
      if (std::string_view(c.check) == "replaces_stdout" &&
          std::string_view(threads).ends_with("4"))
        continue;
      SCOPED_TRACE(std::string(c.check) + " " + threads);
      const testsupport::TempDir dir;
      const ChildResult r = run_beside_witnesses(c.check, {"--show-output", threads}, dir);
      expect_whole_run(r, c.check, dir);
      const std::string own = std::string("---- stdio::") + c.check + " stdout ----\n" + c.output;
      EXPECT_NE(r.out.find(own), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(PASSING_WITNESS), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(FAILING_WITNESS), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured;"),
                std::string::npos)
          << r.out;
    }
  }
}

TEST(HostileStdio, JunitReportIsWholeAndWellFormed) {
  for (const Case& c : CASES) {
    for (const char* threads : THREADS) {
      if (std::string_view(c.check) == "replaces_stdout" &&
          std::string_view(threads).ends_with("4"))
        continue;
      SCOPED_TRACE(std::string(c.check) + " " + threads);
      const testsupport::TempDir dir;
      const ChildResult r = run_beside_witnesses(c.check, {"--format", "junit", threads}, dir);
      expect_whole_run(r, c.check, dir);
      EXPECT_NE(r.out.find(R"(failures="1" tests="3")"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(FAILING_WITNESS_XML), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(R"(<testcase classname="stdio" name="witness_passes")"),
                std::string::npos)
          << r.out;
      if (have_xmllint()) {
        const std::string path = dir.file("stdout.xml");
        testsupport::write_file(path, r.out);
        EXPECT_TRUE(well_formed(path)) << r.out;
      }
    }
  }
}

}  // namespace
