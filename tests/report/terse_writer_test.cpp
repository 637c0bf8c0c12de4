// The terse report byte for byte: marks, the progress counter, failure lines and sections.
#include "runner/report/terse_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

// Plays the steps through a fresh writer and returns all the bytes the sink took. A write error is
// recorded with EXPECT, so the bytes still come back and the caller's comparison shows how far the
// report got. Runs that end in an error on purpose need their own sink.
std::string run_terse(const std::vector<Step>& steps, const RunSetup& setup = {},
                      bool show_output = false) {
  MemorySink sink;
  TerseWriter writer(sink, {.show_output = show_output});
  const PlayedRun run = play_run(writer, steps, setup);
  EXPECT_TRUE(run.result.has_value());
  return sink.bytes();
}

// Names run from tests::c0 upwards on each call, so steps joined from two calls repeat names. That
// does no harm here, as a pass prints a mark and no name unless output is shown.
std::vector<Step> passing(std::size_t count) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i < count; ++i) {
    steps.push_back({named("tests::c" + std::to_string(i)), passed(), std::nullopt, ""});
  }
  return steps;
}

// The leading line feed does one of two jobs: after an open line of marks it ends that line, and
// after a counter or failure line it leaves a blank line. The time is fixed at 0.00s, so this fits
// only runs that leave the suite time at zero.
std::string result_line(const std::string& verdict, const std::string& counts) {
  return "\ntest result: " + verdict + ". " + counts + "; finished in 0.00s\n\n";
}

TEST(TerseWriter, PassingRunOfTheRegistry) {
  EXPECT_EQ(run_terse(all_checks(passed())),
            "\nrunning 16 tests\n"
            "................\n"
            "test result: ok. 16 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

// Index 11 is the twelfth check: eleven marks, the counter 11/16, the failure line, then four
// marks for the rest. The suite time of 12 ms is shown as 0.01s.
TEST(TerseWriter, TwelfthCheckFailing) {
  std::vector<Step> steps = all_checks(passed());
  steps[11].outcome = failed();
  steps[11].captured = FAILURE_TEXT;
  EXPECT_EQ(
      run_terse(steps, RunSetup{}.lasting(ns(12'000'000))),
      "\nrunning 16 tests\n"
      "........... 11/16\n"
      "demo::echo_read_word32_rejects_decimal --- FAILED\n"
      "....\n"
      "failures:\n"
      "\n---- demo::echo_read_word32_rejects_decimal stdout ----\n" +
          std::string(FAILURE_TEXT) +
          "\n"
          "\nfailures:\n"
          "    demo::echo_read_word32_rejects_decimal\n"
          "\ntest result: FAILED. 15 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
          "finished in 0.01s\n\n");
}

// At most 87 marks stand on a line; the counter counts failure lines too, and a failure line
// right after a counter needs no counter of its own.
TEST(TerseWriter, ProgressCounterEveryEightySevenMarks) {
  // 200 marks split as 87 + 87 + 26. The last line is short, so it gets no counter and the result
  // line's own line feed ends it.
  EXPECT_EQ(run_terse(passing(200)),
            "\nrunning 200 tests\n" + std::string(87, '.') + " 87/200\n" + std::string(87, '.') +
                " 174/200\n" + std::string(26, '.') +
                result_line("ok", "200 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"));
  // An exactly full last line still gets its counter, which ends the line, so a blank line stands
  // before the result.
  EXPECT_EQ(run_terse(passing(87)),
            "\nrunning 87 tests\n" + std::string(87, '.') + " 87/87\n" +
                result_line("ok", "87 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"));

  // The total is 3 + 1 + 87 + 1 = 92. The failure line starts a new line of marks, so 87 more fit
  // before the counter, which by then stands at 3 + 1 + 87 = 91.
  std::vector<Step> steps = passing(3);
  steps.push_back({named("tests::bad"), failed(), std::nullopt, ""});
  for (const Step& s : passing(87)) steps.push_back(s);
  steps.push_back({named("tests::worse"), failed(), std::nullopt, ""});
  // Neither failure captured anything, so the first failures heading has no output blocks under it
  // and the names follow in the second.
  EXPECT_EQ(
      run_terse(steps),
      "\nrunning 92 tests\n... 3/92\ntests::bad --- FAILED\n" + std::string(87, '.') +
          " 91/92\ntests::worse --- FAILED\n"
          "\nfailures:\n\nfailures:\n    tests::bad\n    tests::worse\n" +
          result_line("FAILED", "90 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out"));
}

TEST(TerseWriter, ZeroAndIgnoredRuns) {
  // Filtered checks appear only in the result line; the opening line counts just those that run.
  EXPECT_EQ(run_terse({}, RunSetup{}.filtered(16)),
            "\nrunning 0 tests\n" +
                result_line("ok", "0 passed; 0 failed; 0 ignored; 0 measured; 16 filtered out"));
  EXPECT_EQ(run_terse(all_checks(ignored_outcome())),
            "\nrunning 16 tests\niiiiiiiiiiiiiiii" +
                result_line("ok", "0 passed; 0 failed; 16 ignored; 0 measured; 0 filtered out"));
  // One check takes the singular "test". Only the start of the report is compared here.
  EXPECT_TRUE(run_terse(passing(1), RunSetup{}.seeded(42))
                  .starts_with("\nrunning 1 test (shuffle seed: 42)\n.\n"));
}

// Times are never shown; only successes and plain failures have sections, and the failures
// section stands even when only time failures made the failed count.
TEST(TerseWriter, SectionsAndNoTimes) {
  // tests::m runs before tests::a, yet the expected list has them sorted by name. tests::a printed
  // nothing, so it is listed without an output block, and the text "late" of the timed-out check
  // appears nowhere.
  std::vector<Step> steps = {
      {named("tests::m"), passed(), CheckTime{ns(1'000'000)}, "hi\n"},
      {named("tests::a"), passed(), CheckTime{ns(2'000'000)}, ""},
      {named("tests::slow"), time_limit_exceeded(), CheckTime{ns(130'000'000'000)}, "late\n"},
  };
  EXPECT_EQ(
      run_terse(steps, {}, true),
      "\nrunning 3 tests\n.. 2/3\ntests::slow --- FAILED\n"
      "\nsuccesses:\n\n---- tests::m stdout ----\nhi\n\n\nsuccesses:\n    tests::a\n    tests::m\n"
      "\nfailures:\n\nfailures:\n" +
          result_line("FAILED", "2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out"));
}

TEST(TerseWriter, ColoursMarksAndFailureWord) {
  // The sink writes colour calls into the same bytes as the text, so the comparison also fixes
  // where each colour starts and ends: around the mark or the word alone, with the counter
  // outside.
  ColorRecordingSink sink;
  TerseWriter writer(sink, {.color = true});
  const std::vector<Step> steps = {
      {named("t::ok"), passed(), std::nullopt, ""},
      {named("t::skip"), ignored_outcome(), std::nullopt, ""},
      {named("t::no"), failed_with("gone"), std::nullopt, ""},
  };
  const PlayedRun run = play_run(writer, steps);
  ASSERT_TRUE(run.result.has_value());
  // The run played to its end without an I/O error, but the end flag is false because a check
  // failed.
  EXPECT_FALSE(*run.result);
  EXPECT_EQ(sink.bytes(),
            "\nrunning 3 tests\n<fg 2>.<reset><fg 3>i<reset> 2/3\nt::no --- <fg 1>FAILED<reset>\n"
            "\nfailures:\n\n---- t::no stdout ----\nnote: gone\n\nfailures:\n    t::no\n"
            "\ntest result: <fg 1>FAILED<reset>. 1 passed; 1 failed; 1 ignored; 0 measured; "
            "0 filtered out; finished in 0.00s\n\n");
}

TEST(TerseWriter, ListsOnlyTheNames) {
  MemorySink sink;
  TerseWriter writer(sink);
  ASSERT_TRUE(play_listing(writer, registry()).has_value());
  std::string expected;
  for (const CheckDescriptor& d : registry()) expected += d.name + ": test\n";
  EXPECT_EQ(sink.bytes(), expected);

  // With no checks nothing at all is written, although play_listing still calls begin_listing and
  // end_listing.
  MemorySink none;
  TerseWriter empty(none);
  ASSERT_TRUE(play_listing(empty, {}).has_value());
  EXPECT_EQ(none.bytes(), "");
}

// Here the writer is called directly, without begin_run, so the sink holds nothing but what these
// two calls write.
TEST(TerseWriter, StartsSilentlyAndWarnsLikePretty) {
  MemorySink sink;
  TerseWriter writer(sink, {.multi_worker = true});
  ASSERT_TRUE(writer.check_started(named("tests::slow")).has_value());
  EXPECT_EQ(sink.bytes(), "");
  ASSERT_TRUE(writer.check_running_long(named("tests::slow")).has_value());
  EXPECT_EQ(sink.bytes(), "test tests::slow has been running for over 60 seconds\n");
}

// Budgets 0 to 3 make the first, second, third and fourth write fail in turn. This relies on a run
// with one failure making at least four writes; with fewer, the largest budget would let it
// succeed.
TEST(TerseWriter, WriteErrorsComeBack) {
  for (int budget = 0; budget < 4; ++budget) {
    SCOPED_TRACE(budget);
    FailingSink sink(budget);
    TerseWriter writer(sink);
    const PlayedRun run = play_run(writer, {{named("tests::a"), failed(), std::nullopt, ""}});
    ASSERT_FALSE(run.result.has_value());
    EXPECT_EQ(run.result.error().os_code, 32);
  }
}

// A crashed check's early copy of its output goes out at once, on lines of its own: a line of
// marks ends with its counter first, at the start of a line nothing is added, and bytes without
// a final line feed get one, so that the marks go on on a line of their own.
TEST(TerseWriter, CrashOutputStandsOnLinesOfItsOwn) {
  // Stays empty throughout, so the counters expected below, such as 2/3, must come from the
  // writer's own count of finished checks and not from the tally.
  const RunTally tally;
  const struct {
    const char* label;
    std::size_t passed_before;
    const char* captured;
    const char* want;
  } cases[] = {
      {"after two marks", 2, "early copy\n",
       "\nrunning 3 tests\n.. 2/3\nearly copy\na::z --- FAILED\n"},
      {"at the start of a line", 0, "early copy\n",
       "\nrunning 3 tests\nearly copy\na::z --- FAILED\n"},
      {"no final line feed", 1, "partial", "\nrunning 3 tests\n. 1/3\npartial\na::z --- FAILED\n"},
      {"nothing printed", 2, "", "\nrunning 3 tests\n.. 2/3\na::z --- FAILED\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySink sink;
    TerseWriter writer(sink, {});
    ASSERT_TRUE(writer.begin_run(3, std::nullopt).has_value());
    // The announced total stays 3 however many checks are played, which is why one pass gives 1/3.
    for (std::size_t i = 0; i < c.passed_before; ++i)
      ASSERT_TRUE(writer.check_finished(named("a::x"), passed(), std::nullopt, "", tally));
    // The same bytes go to check_finished afterwards, as its captured output. The expected text
    // holds them once, so the failure line must not print them again.
    ASSERT_TRUE(writer.crash_output(c.captured).has_value());
    ASSERT_TRUE(writer.check_finished(named("a::z"), failed(), std::nullopt, c.captured, tally));
    EXPECT_EQ(sink.bytes(), c.want);
  }
}

}  // namespace
}  // namespace checkrun
