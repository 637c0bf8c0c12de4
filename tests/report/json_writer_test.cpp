// The JSON event stream byte for byte, one write per line, and every line read back by a
// JSON parser.
#include "runner/report/json_writer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

// Plays scripted runs and listings through a JSON report writer and compares the bytes that land
// in a sink with expected lines spelled out to the last space, so a change in member order or
// number format shows up here. The helper takes the common path: a fresh writer, the given steps,
// and the bytes handed back, with a failed run recorded but not stopping the caller. Tests that
// need a single writer call, the separate write events or a failing write set up their own sink.
// One test also passes the lines to Python's JSON parser, so validity does not rest on the
// literals alone.
std::string run_json(const std::vector<Step>& steps, const RunSetup& setup = {}) {
  MemorySink sink;
  JsonWriter writer(sink);
  const PlayedRun run = play_run(writer, steps, setup);
  EXPECT_TRUE(run.result.has_value());
  return sink.bytes();
}

// The name goes in unescaped, so pass only names that need no escaping. "event" stands before
// "name" here, while result lines have them the other way round.
std::string started(const std::string& name) {
  return "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"" + name + "\" }\n";
}

// The names come from registry(), but the counts are the literal 16, so adding or removing a
// registered check means changing the literals here and in the seed, listing and write-count
// tests.
TEST(JsonWriter, PassingRunOfTheRegistry) {
  std::string expected = "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 16 }\n";
  for (const CheckDescriptor& d : registry()) {
    expected += started(d.name) + "{ \"type\": \"test\", \"name\": \"" + d.name +
                "\", \"event\": \"ok\" }\n";
  }
  expected +=
      "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 16, \"failed\": 0, \"ignored\": 0, "
      "\"measured\": 0, \"filtered_out\": 0, \"exec_time\": 0.003412 }\n";
  // 3'412'000 ns is 0.003412 s, the exec_time expected on the last line.
  const std::string got = run_json(all_checks(passed()), RunSetup{}.lasting(ns(3'412'000)));
  EXPECT_EQ(got, expected);
  // The expected text above takes its names from the same registry as the run, so it would follow
  // a renaming. This literal start pins the first check's name as well.
  EXPECT_TRUE(got.starts_with(
      "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 16 }\n"
      "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"demo::alpha_read_round_trip\" }\n"
      "{ \"type\": \"test\", \"name\": \"demo::alpha_read_round_trip\", \"event\": \"ok\" }\n"));
}

// The captured text spans several lines and holds quotes; escaping keeps it within one line of the
// stream. The duration of 2'000'000'000 ns prints as 2, with no fraction.
TEST(JsonWriter, FailedCheckCarriesItsOutput) {
  const std::string got = run_json({{named("demo::echo_read_word32_rejects_decimal"), failed(),
                                     std::nullopt, std::string(FAILURE_TEXT)}},
                                   RunSetup{}.lasting(ns(2'000'000'000)));
  EXPECT_EQ(
      got,
      "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n" +
          started("demo::echo_read_word32_rejects_decimal") +
          "{ \"type\": \"test\", \"name\": \"demo::echo_read_word32_rejects_decimal\", "
          "\"event\": \"failed\", \"stdout\": \"\\nthread 'demo::echo_read_word32_rejects_decimal' "
          "(4711) failed at demo/src/checks.cpp:838:5:\\nassertion failed: "
          "!parse_hex_u32(\\\"123\\\")\\n\" }\n"
          "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 0, \"failed\": 1, "
          "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 0, \"exec_time\": 2 }\n");
}

// Names and messages that are not UTF-8 (a message may quote any bytes) stay valid JSON text.
TEST(JsonWriter, TextThatIsNotUtf8BecomesReplacementCharacters) {
  // Three kinds of bad input: 0xFF can start no sequence; 0xC3 wants a continuation byte but meets
  // "(", so it alone is replaced and "(" stays; 0xE2 0x82 is a three-byte sequence cut short, and
  // the two bytes together give one replacement character.
  const std::string got =
      run_json({{named("t::bad\xFF"), failed_with("got \xC3("), std::nullopt, "\xE2\x82"}});
  EXPECT_NE(
      got.find("{ \"type\": \"test\", \"event\": \"started\", \"name\": \"t::bad\xEF\xBF\xBD\" }\n"
               "{ \"type\": \"test\", \"name\": \"t::bad\xEF\xBF\xBD\", \"event\": \"failed\", "
               "\"stdout\": \"\xEF\xBF\xBD\", \"message\": \"got \xEF\xBF\xBD(\" }\n"),
      std::string::npos)
      << got;
}

// Sets only the message. The ignore flag stays as named() leaves it, since the result line goes by
// the outcome passed to the writer.
CheckDescriptor reasoned(std::string name, std::string ignore_message) {
  CheckDescriptor d = named(std::move(name));
  d.ignore_message = std::move(ignore_message);
  return d;
}

struct ResultCase {
  const char* label;
  Step step;
  // Decides only whether a passed check's output is shown: the failed and ignored rows below pass
  // false and still expect their "stdout".
  bool show_output;
  const char* line;  ///< the check's result line
};

// The rows fix the member order: name, event, exec_time, stdout, then message or reason. A member
// with nothing to say is left out, so a check without a time has no exec_time and an empty output
// gives no "stdout" even when output is shown. Seconds carry no trailing zeros: 1'500'000'000 ns
// is 1.5 and 120'000'000'000 ns is 120. For an ignored check the outcome's own message wins over
// the descriptor's: the row with both expects the "net" text and not "slow".
const ResultCase RESULT_CASES[] = {
    {"passed quiet",
     {named("t::a"), passed(), std::nullopt, "hi\n"},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ok\" }\n"},
    {"passed shown",
     {named("t::a"), passed(), std::nullopt, "hi\n"},
     true,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ok\", \"stdout\": \"hi\\n\" }\n"},
    {"passed silent shown",
     {named("t::a"), passed(), std::nullopt, ""},
     true,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ok\" }\n"},
    {"timed",
     {named("t::a"), passed(), CheckTime{ns(4'123'000)}, "x"},
     true,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ok\", \"exec_time\": 0.004123, "
     "\"stdout\": \"x\" }\n"},
    {"failed silent",
     {named("t::a"), failed(), CheckTime{ns(1'500'000'000)}, ""},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"failed\", \"exec_time\": 1.5 }\n"},
    {"message",
     {named("t::a"), failed_with("check thread failed after reporting success"), std::nullopt,
      "out"},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"failed\", \"stdout\": \"out\", "
     "\"message\": \"check thread failed after reporting success\" }\n"},
    {"time limit",
     {named("t::a"), time_limit_exceeded(), CheckTime{ns(120'000'000'000)}, "z"},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"failed\", \"exec_time\": 120, "
     "\"stdout\": \"z\", \"reason\": \"time limit exceeded\" }\n"},
    {"ignored",
     {named("t::a"), ignored_outcome(), std::nullopt, ""},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ignored\" }\n"},
    {"ignored by its descriptor, with a reason",
     {reasoned("t::a", "slow"), ignored_outcome(), std::nullopt, ""},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ignored\", \"message\": "
     "\"slow\" }\n"},
    {"skipped while it ran: its own reason, its time and output",
     {reasoned("t::a", "slow"), CheckOutcome{CheckOutcome::Kind::Ignored, "no \"net\""},
      CheckTime{ns(2'000'000)}, "probing\n"},
     false,
     "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ignored\", \"exec_time\": "
     "0.002, \"stdout\": \"probing\\n\", \"message\": \"no \\\"net\\\"\" }\n"},
    {"escaped",
     {named("t::\"q\"\\"), failed(), std::nullopt, "\t\x01\x1f\x7f\xC3\xA9/\xFF"},
     false,
     "{ \"type\": \"test\", \"name\": \"t::\\\"q\\\"\\\\\", \"event\": \"failed\", "
     "\"stdout\": \"\\t\\u0001\\u001f\\u007f\xC3\xA9/\xEF\xBF\xBD\" }\n"},
};

// Calls check_finished with no begin_run or check_started before it, so a result line must depend
// on nothing but the arguments and the options.
TEST(JsonWriter, ResultLinesByOutcome) {
  for (const ResultCase& c : RESULT_CASES) {
    SCOPED_TRACE(c.label);
    MemorySink sink;
    JsonWriter writer(sink, {.show_output = c.show_output});
    // An empty tally will do, because a result line carries no counts.
    const RunTally tally;
    ASSERT_TRUE(
        writer.check_finished(c.step.check, c.step.outcome, c.step.time, c.step.captured, tally)
            .has_value());
    EXPECT_EQ(sink.bytes(), c.line);
  }
}

TEST(JsonWriter, SeedIgnoredAndLongRunning) {
  // The seed is a further member of the first line, after the count.
  EXPECT_TRUE(run_json(all_checks(passed()), RunSetup{}.seeded(7))
                  .starts_with("{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 16, "
                               "\"shuffle_seed\": 7 }\n"));
  // A run whose checks were all ignored still ends as "ok": only failures make the suite fail.
  EXPECT_TRUE(
      run_json(all_checks(ignored_outcome()))
          .ends_with("{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 0, \"failed\": 0, "
                     "\"ignored\": 16, \"measured\": 0, \"filtered_out\": 0, "
                     "\"exec_time\": 0 }\n"));
  const std::vector<Step> steps = {{named("t::a"), passed(), std::nullopt, ""},
                                   {named("t::b"), passed(), std::nullopt, ""}};
  // Starting together puts both started lines ahead of the first result. The "timeout" event is a
  // notice and not an outcome: t::b still finishes as "ok" and failed stays 0. The 14 filtered
  // checks appear only in the closing line, while test_count remains 2.
  EXPECT_EQ(run_json(steps, RunSetup{}.started_together().warned(named("t::b")).filtered(14)),
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 2 }\n" +
                started("t::a") + started("t::b") +
                "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"t::b\" }\n"
                "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ok\" }\n"
                "{ \"type\": \"test\", \"name\": \"t::b\", \"event\": \"ok\" }\n"
                "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 2, \"failed\": 0, "
                "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 14, \"exec_time\": 0 }\n");
}

TEST(JsonWriter, ListsTheRegistry) {
  MemorySink sink;
  JsonWriter writer(sink);
  ASSERT_TRUE(play_listing(writer, registry()).has_value());
  const std::string discovery = "{ \"type\": \"suite\", \"event\": \"discovery\" }\n";
  // Guards the literal itself and not the writer: 41 characters and the line feed.
  EXPECT_EQ(discovery.size(), 42u);
  std::string expected = discovery;
  for (const CheckDescriptor& d : registry()) {
    // Start and end share one line number, so this expects the span of a registered check to stay
    // within a line, starting at column 8.
    expected += "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"" + d.name +
                "\", \"ignore\": false, \"ignore_message\": \"\", \"source_path\": "
                "\"demo/src/checks.cpp\", \"start_line\": " +
                std::to_string(d.start_line) +
                ", \"start_col\": 8, \"end_line\": " + std::to_string(d.start_line) +
                ", \"end_col\": " + std::to_string(d.end_col) + " }\n";
  }
  expected +=
      "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 16, \"benchmarks\": 0, "
      "\"total\": 16, \"ignored\": 0 }\n";
  EXPECT_EQ(sink.bytes(), expected);
  // One entry with its numbers written out, since the loop above copies them from the registry.
  // Here the end column 32 is the start column 8 plus the 24 characters of the name after
  // "demo::".
  EXPECT_NE(sink.bytes().find(
                "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": "
                "\"demo::foxtrot_line_is_one_line\", \"ignore\": false, "
                "\"ignore_message\": \"\", \"source_path\": \"demo/src/checks.cpp\", "
                "\"start_line\": 171, \"start_col\": 8, \"end_line\": 171, \"end_col\": 32 }\n"),
            std::string::npos);

  // An empty listing still has its opening and closing lines, with all counts at 0.
  MemorySink none;
  JsonWriter empty(none);
  ASSERT_TRUE(play_listing(empty, {}).has_value());
  EXPECT_EQ(none.bytes(), discovery +
                              "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 0, "
                              "\"benchmarks\": 0, \"total\": 0, \"ignored\": 0 }\n");

  // Name, ignore message and source path all go through escaping. The match stops before the span,
  // which this descriptor leaves unset. An ignored check counts in "tests" and "total" as well as
  // in "ignored".
  CheckDescriptor odd = named("t::\"odd\"");
  odd.ignore = true;
  odd.ignore_message = "slow\tone";
  odd.source_path = "dir\\file";
  MemorySink one;
  JsonWriter single(one);
  ASSERT_TRUE(play_listing(single, {odd}).has_value());
  EXPECT_NE(one.bytes().find("\"name\": \"t::\\\"odd\\\"\", \"ignore\": true, \"ignore_message\": "
                             "\"slow\\tone\", \"source_path\": \"dir\\\\file\", "),
            std::string::npos);
  EXPECT_TRUE(
      one.bytes().ends_with("\"tests\": 1, \"benchmarks\": 0, \"total\": 1, \"ignored\": 1 }\n"));
}

// A check's tags follow its span as a "tags" member, in the order given; a check without tags
// has no such member (above).
TEST(JsonWriter, ListsTagsOfACheckThatHasThem) {
  CheckDescriptor slow = named("t::slow");
  slow.source_path = "t.cpp";
  slow.start_line = 3;
  slow.start_col = 1;
  slow.end_line = 3;
  slow.end_col = 20;
  // The tags stand in descending order, so a writer that sorted them would fail the comparison.
  slow.tags = {"slow", "net-2", "a_b"};
  // With no source path or span set, those members are still written, as an empty string and
  // zeros; only "tags" is left out when there is nothing to list.
  CheckDescriptor one = named("t::one");
  one.tags = {"x"};
  MemorySink sink;
  JsonWriter writer(sink);
  ASSERT_TRUE(play_listing(writer, {slow, one}).has_value());
  EXPECT_EQ(sink.bytes(),
            "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
            "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"t::slow\", \"ignore\": "
            "false, \"ignore_message\": \"\", \"source_path\": \"t.cpp\", \"start_line\": 3, "
            "\"start_col\": 1, \"end_line\": 3, \"end_col\": 20, \"tags\": [\"slow\", \"net-2\", "
            "\"a_b\"] }\n"
            "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"t::one\", \"ignore\": "
            "false, \"ignore_message\": \"\", \"source_path\": \"\", \"start_line\": 0, "
            "\"start_col\": 0, \"end_line\": 0, \"end_col\": 0, \"tags\": [\"x\"] }\n"
            "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 2, \"benchmarks\": 0, "
            "\"total\": 2, \"ignored\": 0 }\n");
}

// Each line reaches the sink in one write of the whole line, line feed included; the writer
// never flushes.
TEST(JsonWriter, OneWritePerLineNoFlush) {
  std::vector<Step> steps = all_checks(passed());
  // Output with line feeds in it shows that they are escaped and do not split the line's write.
  // Keep it short: a line longer than WRITE_BOUND is cut into several writes.
  steps[2].outcome = failed();
  steps[2].captured = "a\nb\n";
  EventSink sink;
  JsonWriter writer(sink, {.show_output = true});
  ASSERT_TRUE(play_run(writer, steps).result.has_value());
  ASSERT_TRUE(play_listing(writer, registry()).has_value());
  // The run gives 1 suite start, 2 lines for each of 16 checks and 1 suite end; the listing gives
  // 1 opening, 16 entries and 1 closing, 52 events in all. A flush would be an event of its own
  // and break both this count and the prefix check below.
  EXPECT_EQ(sink.events.size(), 1 + 2 * 16 + 1 + 1 + 16 + 1);
  for (const std::string& event : sink.events) {
    SCOPED_TRACE(event);
    ASSERT_TRUE(event.starts_with("write:{ "));
    EXPECT_TRUE(event.ends_with(" }\n"));
    EXPECT_EQ(event.find('\n'), event.size() - 1);
  }
}

// Every line of runs and listings with awkward names and output is read back by a JSON
// parser; the names and outputs it finds are the ones written (invalid UTF-8 replaced).
TEST(JsonWriter, EveryLineParsesBack) {
  // Without a working python3 the test is skipped and does not fail.
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  std::string all_bytes;
  // Starts at 1, so the text holds the 255 byte values other than zero.
  for (int b = 1; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
  const std::vector<Step> steps = {
      {named("tests::plain"), passed(), CheckTime{ns(4'123'000)}, "printed\n"},
      {named("tests::\"quoted\"\\\t\x01"), failed(), std::nullopt, all_bytes},
      {named("tests::\xC3\xA9t\xC3\xA9"), failed_with("after \"success\""), CheckTime{ns(1)},
       "\r\n"},
      {named("tests::late"), time_limit_exceeded(), CheckTime{ns(120'000'000'000)}, ""},
      {named("tests::skip"), ignored_outcome(), std::nullopt, ""},
  };
  MemorySink sink;
  JsonWriter writer(sink, {.show_output = true});
  ASSERT_TRUE(
      play_run(writer, steps, RunSetup{}.seeded(99).lasting(ns(123456))).result.has_value());
  // The listing reuses the run's descriptors, so the same awkward names pass through both kinds of
  // line, in the same order.
  std::vector<CheckDescriptor> listed;
  for (const Step& s : steps) listed.push_back(s.check);
  ASSERT_TRUE(play_listing(writer, listed).has_value());

  const std::string path = ::testing::TempDir() + "json_writer_lines.jsonl";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(path, std::ios::binary) << sink.bytes();
  // For every line: the parsed object's "name" and "stdout" as hex of their UTF-8 bytes.
  const std::string command =
      "python3 -c 'import json,sys\n"
      "for line in open(sys.argv[1], \"rb\").read().decode(\"utf-8\").split(\"\\n\")[:-1]:\n"
      "    o = json.loads(line)\n"
      "    assert isinstance(o, dict)\n"
      "    print(o.get(\"name\", \"\").encode().hex(), o.get(\"stdout\", \"\").encode().hex())\n"
      "' " +
      path;
  // The script stands in single quotes for the shell, so it must not contain one itself. Its [:-1]
  // drops the empty piece that splitting leaves after the last line feed.
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string parsed;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) parsed.append(buf, n);
  // pclose waits for the script and returns its status. A line that does not parse or is not an
  // object ends Python with a nonzero status, which fails here along with whatever was printed
  // until then.
  ASSERT_EQ(::pclose(pipe), 0) << parsed;

  // Lowercase with the high digit first, to match Python's bytes.hex(): 0xC3 gives "c3". The cast
  // to unsigned char keeps bytes from 0x80 up from becoming negative indexes.
  auto hex = [](std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
      out.push_back(DIGITS[static_cast<unsigned char>(c) >> 4]);
      out.push_back(DIGITS[static_cast<unsigned char>(c) & 0xF]);
    }
    return out;
  };
  std::string decoded_all;  // all_bytes with each byte 0x80..0xFF replaced, being invalid alone
  // In ascending order no lead byte is followed by a continuation byte: 0x80 to 0xBF come before
  // the leads, and 0xC3, for instance, is followed by 0xC4. So the 128 high bytes give 128
  // replacement characters.
  for (char c : all_bytes) {
    if (static_cast<unsigned char>(c) < 0x80)
      decoded_all.push_back(c);
    else
      decoded_all += "\xEF\xBF\xBD";
  }
  // A line with neither "name" nor "stdout" prints as two empty strings with a space between them.
  std::string expected = " \n";  // suite started
  // In the order of the steps, which must be kept in line with this array: the loop below uses one
  // index for both.
  const std::string stdout_of[] = {"printed\n", decoded_all, "\r\n", "", ""};
  // Two lines for each step: the started line has only a name, and the result line adds the
  // output. An empty output leaves just the space after the name.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    expected += hex(steps[i].check.name) + " \n";
    expected += hex(steps[i].check.name) + " " + hex(stdout_of[i]) + "\n";
  }
  expected += " \n \n";  // suite finished, discovery
  for (const Step& s : steps) expected += hex(s.check.name) + " \n";
  expected += " \n";  // completed
  EXPECT_EQ(parsed, expected);
}

TEST(JsonWriter, WriteErrorsComeBack) {
  // Lets one write through and fails those after it.
  FailingSink sink(1);
  JsonWriter writer(sink);
  ASSERT_TRUE(writer.begin_run(1, std::nullopt).has_value());
  const auto started_line = writer.check_started(named("t::a"));
  ASSERT_FALSE(started_line.has_value());
  EXPECT_EQ(started_line.error().os_code, 32);
  // A call after the failed one reports an error too, and the sink still holds only the first
  // line.
  const auto end = writer.end_run(RunTally{});
  ASSERT_FALSE(end.has_value());
  EXPECT_EQ(sink.bytes(), "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n");
}

}  // namespace
}  // namespace checkrun
