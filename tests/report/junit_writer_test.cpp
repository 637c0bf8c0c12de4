// The JUnit document byte for byte, its class names, and well-formedness under an XML parser.
#include "runner/report/junit_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

// No line feed follows the declaration. The suite's opening tag comes straight after it, because
// the document has a single line feed, at its very end.
constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The empty output elements belong to the suite and stand after the last testcase, even when a run
// has no testcases. The line feed here is the one that ends the document.
constexpr std::string_view CLOSING = "<system-out/><system-err/></testsuite></testsuites>\n";

// Plays the steps through a writer on a memory sink and returns the bytes. A run that ends in an
// error fails the test here but still returns what was written. The success flag is stored only
// when the run has a result, so callers start it with the opposite of the value they expect.
std::string run_junit(const std::vector<Step>& steps, const RunSetup& setup = {},
                      bool* success = nullptr, bool show_output = false) {
  MemorySink sink;
  JunitWriter writer(sink, {.show_output = show_output});
  const PlayedRun run = play_run(writer, steps, setup);
  EXPECT_TRUE(run.result.has_value());
  if (success && run.result) *success = *run.result;
  return sink.bytes();
}

// Takes the counts in the order in which the attributes print them. The errors count is fixed at 0
// because failed checks go under failures, and the space before the closing bracket is part of the
// expected bytes.
std::string suite_start(int failures, int tests, int skipped) {
  return "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
         std::to_string(failures) + "\" tests=\"" + std::to_string(tests) + "\" skipped=\"" +
         std::to_string(skipped) + "\" >";
}

TEST(JunitWriter, PassThenFailDocument) {
  // Starts as true so that the expectation below holds only if the run really hands back false.
  bool success = true;
  const std::string doc =
      run_junit({{named("demo::echo_read_word32_rejects_decimal"), passed(), std::nullopt, ""},
                 {named("demo::echo_read_zone_single"), failed(), std::nullopt,
                  "\nthread 'demo::echo_read_zone_single' (4711) failed at "
                  "demo/src/checks.cpp:844:9:\nassertion failed: keys.len() == 1\n"}},
                {}, &success);
  EXPECT_FALSE(success);
  // Each line feed of the output closes a CDATA section, is written as a character reference and
  // opens the next section. The captured text has three line feeds, one of them first and one
  // last, so it becomes four sections, of which the first and the last are empty.
  EXPECT_EQ(doc,
            std::string(DECLARATION) + suite_start(1, 2, 0) +
                "<testcase classname=\"unknown\" name=\"demo::echo_read_word32_rejects_decimal\" "
                "time=\"0\"/>"
                "<testcase classname=\"unknown\" name=\"demo::echo_read_zone_single\" "
                "time=\"0\"><failure type=\"assert\"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread "
                "'demo::echo_read_zone_single' (4711) failed at "
                "demo/src/checks.cpp:844:9:]]>&#xA;<![CDATA[assertion failed: "
                "keys.len() == 1]]>&#xA;<![CDATA[]]></system-out></testcase>" +
                std::string(CLOSING));
}

TEST(JunitWriter, PassingZeroAndIgnoredRuns) {
  bool success = false;
  const std::string doc = run_junit(all_checks(passed()), {}, &success);
  EXPECT_TRUE(success);
  std::string cases;
  // Testcases are expected in the order of the registry, which is the order they are played in.
  // The names need no escaping here, so they are joined as they are.
  for (const CheckDescriptor& d : registry()) {
    cases += "<testcase classname=\"unknown\" name=\"" + d.name + "\" time=\"0\"/>";
  }
  EXPECT_EQ(doc, std::string(DECLARATION) + suite_start(0, 16, 0) + cases + std::string(CLOSING));
  EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 1);

  // Checks that were filtered out leave no trace: 16 of them still give a tests count of 0.
  EXPECT_EQ(run_junit({}, RunSetup{}.filtered(16)),
            std::string(DECLARATION) + suite_start(0, 0, 0) + std::string(CLOSING));
  // Ignored checks count under both tests and skipped, but get no testcase element.
  EXPECT_EQ(run_junit(all_checks(ignored_outcome())),
            std::string(DECLARATION) + suite_start(0, 16, 16) + std::string(CLOSING));
}

// One played step and the complete testcase element it must give. The suite around it is built by
// the test from the step's outcome.
struct CaseElement {
  const char* label;
  Step step;
  bool show_output;
  const char* element;
};

// Times are in seconds with trailing zeros dropped: 1'500'000'000 ns gives 1.5, 2'000'000'000 ns
// gives 2, and a missing time gives 0. A passed check's output needs show_output, a failed one's
// does not, and a time limit failure leaves its output out even with the flag on. In the escaped
// row the text is cut inside "]]>" and inside "<?", so the sections hold "o ]]", "> <" and "?p",
// which join to the original text again.
const CaseElement CASE_ELEMENTS[] = {
    {"timed pass",
     {named("t::a"), passed(), CheckTime{ns(123'456)}, ""},
     false,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"0.000123456\"/>"},
    {"pass with output, not shown",
     {named("t::a"), passed(), CheckTime{ns(1'500'000'000)}, "hi\n"},
     false,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"1.5\"/>"},
    {"pass with output, shown",
     {named("t::a"), passed(), CheckTime{ns(2'000'000'000)}, "hi\n"},
     true,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"2\"><system-out><![CDATA[hi]]>&#xA;"
     "<![CDATA[]]></system-out></testcase>"},
    {"pass without output, shown",
     {named("t::a"), passed(), std::nullopt, ""},
     true,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"0\"/>"},
    {"failed without output",
     {named("t::a"), failed(), std::nullopt, ""},
     false,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"0\"><failure type=\"assert\"/>"
     "</testcase>"},
    {"message failure",
     {named("t::a"), failed_with("check thread failed after reporting success"), std::nullopt, "x"},
     false,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"0\"><failure message=\"check thread "
     "failed after reporting success\" type=\"assert\"/><system-out><![CDATA[x]]></system-out>"
     "</testcase>"},
    {"time limit",
     {named("t::a"), time_limit_exceeded(), CheckTime{ns(120'000'000'000)}, "late\n"},
     true,
     "<testcase classname=\"unknown\" name=\"t::a\" time=\"120\"><failure type=\"timeout\"/>"
     "</testcase>"},
    {"unit kind",
     {named("tests::mod::check", CheckKind::Unit), passed(), std::nullopt, ""},
     false,
     "<testcase classname=\"tests::mod\" name=\"check\" time=\"0\"/>"},
    {"escaped",
     {named("t::<a & \"b\">\nc"), failed_with("x<y>&\"z\"\n"), std::nullopt, "o ]]> <?p"},
     false,
     "<testcase classname=\"unknown\" name=\"t::&#x3C;a &#x26; &#x22;b&#x22;&#x3E;&#xA;c\" "
     "time=\"0\"><failure message=\"x&#x3C;y&#x3E;&#x26;&#x22;z&#x22;&#xA;\" type=\"assert\"/>"
     "<system-out><![CDATA[o ]]]]><![CDATA[> <]]><![CDATA[?p]]></system-out></testcase>"},
};

TEST(JunitWriter, TestcaseElementsByOutcome) {
  for (const CaseElement& c : CASE_ELEMENTS) {
    SCOPED_TRACE(c.label);
    const std::string doc = run_junit({c.step}, {}, nullptr, c.show_output);
    // Time limit failures count as failures too, so that row also expects a failures count of 1.
    // No row is ignored, hence the constant 0 for skipped.
    const bool failure = c.step.outcome.is_failure();
    EXPECT_EQ(doc, std::string(DECLARATION) + suite_start(failure ? 1 : 0, 1, 0) + c.element +
                       std::string(CLOSING));
  }
}

// A check's kind and name, with the two attribute values they must be split into.
struct NameCase {
  CheckKind kind;
  const char* name;
  const char* class_name;
  const char* case_name;
};

// A unit name is cut at its last "::" outside a trailing type, and without one the class is
// "root". Integration and unknown names stay whole under a fixed class. A documentation name is
// trimmed and cut at the first " - ", so "a - b - c" gives "a" and "b - c"; without that separator
// the class is "documentation".
const NameCase NAME_CASES[] = {
    {CheckKind::Unknown, "demo::echo_read_word32_rejects_decimal", "unknown",
     "demo::echo_read_word32_rejects_decimal"},
    {CheckKind::Unit, "a::b::c", "a::b", "c"},
    {CheckKind::Unit, "tests::x", "tests", "x"},
    {CheckKind::Unit, "lonely", "root", "lonely"},
    // A typed check's type, whose own "::"s and "<>"s do not cut it.
    {CheckKind::Unit, "ring::holds::<std::string>", "ring::holds", "<std::string>"},
    {CheckKind::Unit, "ring::holds::<std::map<a::b, std::pair<c, d>>>", "ring::holds",
     "<std::map<a::b, std::pair<c, d>>>"},
    {CheckKind::Unit, "cmp::a<b>", "cmp", "a<b>"},
    {CheckKind::Unit, "odd::x>", "odd", "x>"},
    {CheckKind::Integration, "suite::case", "integration", "suite::case"},
    {CheckKind::Documentation, " src/lib.cpp - thing::call (line 4) ", "src/lib.cpp",
     "thing::call (line 4)"},
    {CheckKind::Documentation, "a - b - c", "a", "b - c"},
    {CheckKind::Documentation, " no-separator ", "documentation", "no-separator"},
};

TEST(JunitNames, ClassNameAndNameByKind) {
  for (const NameCase& c : NAME_CASES) {
    SCOPED_TRACE(c.name);
    const auto [class_name, name] = junit_names(named(c.name, c.kind));
    EXPECT_EQ(class_name, c.class_name);
    EXPECT_EQ(name, c.case_name);
  }
}

// The declaration goes to the sink at run start and the rest in one write at run end; the
// writer never flushes and writes nothing else.
TEST(JunitWriter, TwoWritesNoFlush) {
  EventSink sink;
  JunitWriter writer(sink);
  std::vector<Step> steps = all_checks(passed());
  steps[0].outcome = failed();
  // Checks that start together, a warning about one of them and a failure must all be held back
  // until the run ends; an event for any of these would break the count below.
  ASSERT_TRUE(play_run(writer, steps, RunSetup{}.started_together().warned(steps[1].check))
                  .result.has_value());
  // Has to stop the test on a mismatch, since the lines below index both events.
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0], "write:" + std::string(DECLARATION));
  EXPECT_TRUE(sink.events[1].starts_with("write:<testsuites>"));
  EXPECT_TRUE(sink.events[1].ends_with(CLOSING));
}

TEST(JunitWriter, WriteErrorsComeBack) {
  // The number is how many writes succeed before the sink fails. With 0 the declaration itself
  // fails; with 1 it gets through and the write at run end fails.
  FailingSink at_start(0);
  JunitWriter first(at_start);
  EXPECT_FALSE(play_run(first, all_checks(passed())).result.has_value());
  FailingSink at_end(1);
  JunitWriter second(at_end);
  const PlayedRun run = play_run(second, all_checks(passed()));
  ASSERT_FALSE(run.result.has_value());
  EXPECT_EQ(run.result.error().os_code, 32);
  // The failed second write leaves nothing behind: the sink holds just the declaration.
  EXPECT_EQ(at_end.bytes(), DECLARATION);
}

// Runs a shell command and returns its standard output; standard error is included only if the
// command redirects it. The status is -1 when the pipe cannot be opened, otherwise what pclose
// returns. That is a wait status and not a plain exit code, so callers compare it with 0 only.
std::string run_command(const std::string& command, int& status) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return {};
  }
  std::string out;
  char buf[4096];
  // Reads until nothing more comes, appending by count so that zero bytes in the output are kept.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  // Closing waits for the command to end, so it comes after all output is read; closing earlier
  // could cut the command off while it still writes.
  status = ::pclose(pipe);
  return out;
}

// A document with awkward names, messages and outputs is accepted by an XML parser, which
// reads back exactly the texts that were written.
TEST(JunitWriter, DocumentIsWellFormed) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
  // The second step gathers the hard cases: quotes, a tab and a carriage return in the name, and
  // CDATA marks, empty lines and an invalid byte in the output. The ignored step comes last and
  // has no element, so the first four steps match testcase positions 1 to 4 in the queries.
  const std::vector<Step> steps = {
      {named("tests::plain"), passed(), CheckTime{ns(4'123'000)}, "printed\n"},
      {named("t::<a & \"b\"> 'c'\n\rd\te"), failed(), std::nullopt,
       "out ]]> and <?pi?> and <![CDATA[\nx\n\n\ny & <z>\r\nend \xFF"},
      {named("tests::msg"), failed_with("after <\"success\"> & \n more"), CheckTime{ns(1)}, ""},
      {named("tests::late"), time_limit_exceeded(), CheckTime{ns(120'000'000'000)}, "z\n"},
      {named("tests::skip"), ignored_outcome(), std::nullopt, ""},
  };
  // Output is shown so that the passed first check has a system-out element to query.
  const std::string doc = run_junit(steps, {}, nullptr, true);
  // The line feeds inside names, messages and outputs must all have become character references,
  // leaving the final one.
  EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 1);
  const std::string path = ::testing::TempDir() + "junit_writer_document.xml";
  // Binary mode keeps the bytes as they are. The temporary stream is destroyed at the end of the
  // statement, which flushes and closes the file before the parser opens it.
  std::ofstream(path, std::ios::binary) << doc;

  int status = 0;
  const std::string lint = run_command("xmllint --noout " + path + " 2>&1", status);
  ASSERT_EQ(status, 0) << lint;

  struct Query {
    std::string xpath;
    std::string want;
  };
  // Five steps give four testcases, and the failures are the plain, the message and the time limit
  // one. An attribute with raw line feeds or tabs would be read back with spaces, so the name
  // query also proves that these were written as references. The invalid byte comes back as
  // U+FFFD, the three bytes EF BF BD.
  const Query queries[] = {
      {"count(//testcase)", "4"},
      {"string(//testcase[2]/@name)", "t::<a & \"b\"> 'c'\n\rd\te"},
      {"string(//testcase[2]/system-out)",
       "out ]]> and <?pi?> and <![CDATA[\nx\n\n\ny & <z>\r\nend \xEF\xBF\xBD"},
      {"string(//testcase[3]/failure/@message)", "after <\"success\"> & \n more"},
      {"string(//testcase[1]/system-out)", "printed\n"},
      {"string(//testcase[1]/@time)", "0.004123"},
      {"string(//testsuite/@failures)", "3"},
      {"string(//testsuite/@skipped)", "1"},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.xpath);
    // xmllint ends the value with a line feed of its own. A carriage return stays raw inside
    // CDATA, where XML's end-of-line handling reads it as a line feed; compare in that form.
    std::string got = run_command("xmllint --xpath '" + q.xpath + "' " + path, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(got.ends_with('\n'));
    got.pop_back();
    std::string want = q.want;
    // Only element text is folded; in the name attribute the carriage return must survive. The
    // output's "\r\n" becomes two line feeds, because the raw carriage return and the referenced
    // line feed are not adjacent in the document.
    if (q.xpath.find("system-out") != std::string::npos) {
      std::replace(want.begin(), want.end(), '\r', '\n');
    }
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace checkrun
