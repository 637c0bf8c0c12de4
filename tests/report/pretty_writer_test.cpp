// The pretty report byte for byte: runs, sections, times, colours, listings and write errors.
#include "runner/report/pretty_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

// Plays the steps through a writer on a memory sink and returns the report. Colour and time
// options stay off, so the bytes are plain text without check times. The writer's worker setting
// is separate from the setup: a test of several workers has to set both.
std::string run_pretty(const std::vector<Step>& steps, const RunSetup& setup = {},
                       bool multi_worker = false, bool show_output = false) {
  MemorySink sink;
  PrettyWriter writer(sink, {.multi_worker = multi_worker, .show_output = show_output});
  const PlayedRun run = play_run(writer, steps, setup);
  EXPECT_TRUE(run.result.has_value());
  return sink.bytes();
}

// The result lines of a run in which every registry check passes, in registry order. Tests derive
// other runs from it by replacing outcome words, so a change to the registry's names or order has
// to be made here as well.
const std::string ALL_OK_LINES =
    "test demo::alpha_read_round_trip ... ok\n"
    "test demo::bravo_tally_basic ... ok\n"
    "test demo::bravo_tally_empty_is_none ... ok\n"
    "test demo::bravo_tally_single_value ... ok\n"
    "test demo::charlie_digits_negative_zero ... ok\n"
    "test demo::charlie_text_has_all_fields ... ok\n"
    "test demo::charlie_text_strict_label ... ok\n"
    "test demo::delta_range_passes_plain_content ... ok\n"
    "test demo::delta_range_passes_plain_system_records ... ok\n"
    "test demo::delta_range_rejects_reserved_range ... ok\n"
    "test demo::echo_read_word32_accepts_prefixed_and_bare ... ok\n"
    "test demo::echo_read_word32_rejects_decimal ... ok\n"
    "test demo::echo_read_zone_range_rejects_inverted ... ok\n"
    "test demo::echo_read_zone_single ... ok\n"
    "test demo::echo_read_zone_square_13x13 ... ok\n"
    "test demo::foxtrot_line_is_one_line ... ok\n";

TEST(PrettyWriter, PassingRunOfTheRegistry) {
  // A run of 3'412'000 ns is 0.0034 s and shows as 0.00s, since the run's duration has two
  // decimals while check times have three.
  EXPECT_EQ(run_pretty(all_checks(passed()), RunSetup{}.lasting(ns(3'412'000))),
            "\nrunning 16 tests\n" + ALL_OK_LINES +
                "\ntest result: ok. 16 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                "finished in 0.00s\n\n");
}

// Several workers give the same lines: the head is written with the result, not at start.
TEST(PrettyWriter, SeveralWorkersWriteWholeLinesAtTheResult) {
  // All starts come before the first result here. If the writer put out the head of a line at each
  // start, sixteen heads would run together ahead of the outcomes.
  EXPECT_EQ(run_pretty(all_checks(passed()), RunSetup{}.started_together(), true),
            "\nrunning 16 tests\n" + ALL_OK_LINES +
                "\ntest result: ok. 16 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                "finished in 0.00s\n\n");
}

TEST(PrettyWriter, FailingCheckShowsItsCapturedOutput) {
  std::vector<Step> steps = all_checks(passed());
  // Index 11 is echo_read_word32_rejects_decimal, counted from 0 in ALL_OK_LINES; the replacement
  // and the expected sections below name the same check.
  steps[11].outcome = failed();
  steps[11].captured = FAILURE_TEXT;
  std::string lines = ALL_OK_LINES;
  // The 22 is the length of the text searched for: 15 for the name's end, 5 for the dots with
  // their spaces and 2 for "ok".
  lines.replace(lines.find("rejects_decimal ... ok"), 22, "rejects_decimal ... FAILED");
  // The failures header stands first over the blocks of captured output and then again over the
  // list of names. A block is its heading, the captured bytes and an empty line.
  EXPECT_EQ(
      run_pretty(steps, RunSetup{}.lasting(ns(12'000'000))),
      "\nrunning 16 tests\n" + lines +
          "\nfailures:\n"
          "\n---- demo::echo_read_word32_rejects_decimal stdout ----\n" +
          std::string(FAILURE_TEXT) +
          "\n"
          "\nfailures:\n"
          "    demo::echo_read_word32_rejects_decimal\n"
          "\ntest result: FAILED. 15 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
          "finished in 0.01s\n\n");
}

// Without captured bytes there is no block, the header stands twice; names sort by bytes,
// and invalid UTF-8 in a block is shown with replacement characters.
TEST(PrettyWriter, FailureSectionsSortNamesAndDecodeBytes) {
  // The steps are out of order on purpose: result lines keep the order of the run, while the list
  // of names is sorted. Byte order puts "B" before "a", which a comparison that ignores case would
  // not.
  const std::vector<Step> steps = {
      {named("tests::b"), failed(), std::nullopt, ""},
      {named("tests::a"), failed(), std::nullopt, "bad \xFF byte\n"},
      {named("tests::B"), failed(), std::nullopt, ""},
  };
  EXPECT_EQ(run_pretty(steps),
            "\nrunning 3 tests\n"
            "test tests::b ... FAILED\n"
            "test tests::a ... FAILED\n"
            "test tests::B ... FAILED\n"
            "\nfailures:\n"
            "\n---- tests::a stdout ----\nbad \xEF\xBF\xBD byte\n\n"
            "\nfailures:\n"
            "    tests::B\n"
            "    tests::a\n"
            "    tests::b\n"
            "\ntest result: FAILED. 0 passed; 3 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
  // A single failure without output leaves the two headers with nothing between them. The head
  // line also switches to the singular "1 test".
  EXPECT_EQ(run_pretty({{named("demo::echo_read_word32_rejects_decimal"), failed(), {}, ""}}),
            "\nrunning 1 test\n"
            "test demo::echo_read_word32_rejects_decimal ... FAILED\n"
            "\nfailures:\n"
            "\nfailures:\n"
            "    demo::echo_read_word32_rejects_decimal\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

// A message failure shows the message note that the tally adds; a time failure has its own
// section, and the plain failures section is left out when only time failures exist.
TEST(PrettyWriter, MessageAndTimeLimitFailures) {
  // The note follows the captured output inside the block, and the result line itself says just
  // FAILED without the message.
  EXPECT_EQ(
      run_pretty({{named("tests::a"), failed_with("check thread failed after reporting success"),
                   std::nullopt, "out\n"}}),
      "\nrunning 1 test\n"
      "test tests::a ... FAILED\n"
      "\nfailures:\n"
      "\n---- tests::a stdout ----\nout\nnote: check thread failed after reporting success\n"
      "\nfailures:\n"
      "    tests::a\n"
      "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 0.00s\n\n");
  // The time limit failure still counts as 1 failed in the last line, although its section and the
  // words on its result line differ from a plain failure.
  EXPECT_EQ(run_pretty({{named("tests::slow"), time_limit_exceeded(), std::nullopt, ""}}),
            "\nrunning 1 test\n"
            "test tests::slow ... FAILED (time limit exceeded)\n"
            "\nfailures (time limit exceeded):\n"
            "\nfailures (time limit exceeded):\n"
            "    tests::slow\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

TEST(PrettyWriter, ZeroOneSeededAndIgnoredRuns) {
  // Filtered checks show in the last line only; the head counts what is going to run, here 0. An
  // empty run counts as ok.
  EXPECT_EQ(run_pretty({}, RunSetup{}.filtered(16)),
            "\nrunning 0 tests\n"
            "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 16 filtered out; "
            "finished in 0.00s\n\n");
  EXPECT_EQ(run_pretty({{named("tests::x"), passed(), std::nullopt, ""}}, RunSetup{}.filtered(15)),
            "\nrunning 1 test\n"
            "test tests::x ... ok\n"
            "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 15 filtered out; "
            "finished in 0.00s\n\n");
  // The seed stands in the head line after the count. Only the start is compared, as the rest is
  // the same as in a run without a seed.
  EXPECT_TRUE(run_pretty(all_checks(passed()), RunSetup{}.seeded(42))
                  .starts_with("\nrunning 16 tests (shuffle seed: 42)\ntest "));

  std::string ignored_lines = ALL_OK_LINES;
  // The search goes on from the place just replaced. This ends, because "... ignored" no longer
  // matches "... ok".
  for (std::size_t at = ignored_lines.find("... ok"); at != std::string::npos;
       at = ignored_lines.find("... ok", at)) {
    ignored_lines.replace(at, 6, "... ignored");
  }
  // A run in which every check is ignored has the verdict ok, and the head still counts all 16.
  EXPECT_EQ(run_pretty(all_checks(ignored_outcome())),
            "\nrunning 16 tests\n" + ignored_lines +
                "\ntest result: ok. 0 passed; 0 failed; 16 ignored; 0 measured; 0 filtered out; "
                "finished in 0.00s\n\n");
}

TEST(PrettyWriter, ShowOutputListsSuccesses) {
  // Only the middle check printed something, so there is one block, yet all three names are
  // listed, sorted as a, m, z and not in run order.
  const std::vector<Step> steps = {
      {named("tests::z"), passed(), std::nullopt, ""},
      {named("tests::m"), passed(), std::nullopt, "hello\n"},
      {named("tests::a"), passed(), std::nullopt, ""},
  };
  // The successes section has the same shape as the one for failures, with its header twice, and
  // stands between the result lines and the last line.
  EXPECT_EQ(run_pretty(steps, {}, false, true),
            "\nrunning 3 tests\n"
            "test tests::z ... ok\n"
            "test tests::m ... ok\n"
            "test tests::a ... ok\n"
            "\nsuccesses:\n"
            "\n---- tests::m stdout ----\nhello\n\n"
            "\nsuccesses:\n"
            "    tests::a\n"
            "    tests::m\n"
            "    tests::z\n"
            "\ntest result: ok. 3 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
  // Without the flag, captured output of passed checks is never shown.
  EXPECT_EQ(run_pretty(steps).find("successes"), std::string::npos);
}

TEST(PrettyWriter, RunningLongLine) {
  MemorySink sink;
  PrettyWriter writer(sink, {.multi_worker = true});
  // With several workers a start writes nothing, so the sink holds the notice alone, as a whole
  // line of its own.
  ASSERT_TRUE(writer.check_started(named("tests::slow")).has_value());
  ASSERT_TRUE(writer.check_running_long(named("tests::slow")).has_value());
  EXPECT_EQ(sink.bytes(), "test tests::slow has been running for over 60 seconds\n");
}

// Colour on: outcome and verdict words sit between a foreground and a reset; the reset is
// written even when the terminal has no colours to set.
TEST(PrettyWriter, ColoursOutcomeWords) {
  // One check for each outcome, so that every outcome word and both failure sections appear in one
  // report.
  const std::vector<Step> steps = {
      {named("t::ok"), passed(), std::nullopt, ""},
      {named("t::no"), failed(), std::nullopt, ""},
      {named("t::slow"), time_limit_exceeded(), std::nullopt, ""},
      {named("t::skip"), ignored_outcome(), std::nullopt, ""},
  };
  ColorRecordingSink sink;
  PrettyWriter writer(sink, {.color = true});
  ASSERT_TRUE(play_run(writer, steps).result.has_value());
  // Only the outcome and the verdict are coloured: 2 for ok, 1 for both kinds of failure and 3 for
  // ignored. The time limit remark is inside the colour, the full stop after the verdict is
  // outside. Names and section headers stay plain, and the plain failures come before those of the
  // time limit. The run counts 2 failed, one of each kind.
  EXPECT_EQ(sink.bytes(),
            "\nrunning 4 tests\n"
            "test t::ok ... <fg 2>ok<reset>\n"
            "test t::no ... <fg 1>FAILED<reset>\n"
            "test t::slow ... <fg 1>FAILED (time limit exceeded)<reset>\n"
            "test t::skip ... <fg 3>ignored<reset>\n"
            "\nfailures:\n\nfailures:\n    t::no\n"
            "\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    t::slow\n"
            "\ntest result: <fg 1>FAILED<reset>. 1 passed; 2 failed; 1 ignored; 0 measured; "
            "0 filtered out; finished in 0.00s\n\n");

  ColorRecordingSink colourless(false);
  PrettyWriter plain_terminal(colourless, {.color = true});
  ASSERT_TRUE(play_run(plain_terminal, {steps[0]}).result.has_value());
  EXPECT_NE(colourless.bytes().find("test t::ok ... ok<reset>\n"), std::string::npos);
  EXPECT_NE(colourless.bytes().find("test result: ok<reset>. 1 passed"), std::string::npos);
}

// One way of running a skipped check and the line it must give. The worker setting and the setup
// belong together: with several workers the checks also start together.
struct SkipLineCase {
  const char* label;
  RunWriterSettings settings;
  RunSetup setup;
  std::optional<CheckTime> time;
  const char* line;
};

// A check skipped while it ran names its reason after "ignored", uncoloured and before any time,
// whether its line is written at once or around its start; one ignored by its descriptor does
// not (its reason is in the listing).
TEST(PrettyWriter, SkippedCheckLineNamesItsReason) {
  CheckDescriptor marked = named("t::marked");
  // The message is on the descriptor, while this check's outcome below carries none. The expected
  // line ends after "ignored", so the writer must take the reason from the outcome.
  marked.ignore_message = "slow";
  const SkipLineCase cases[] = {
      {"one worker", {}, {}, std::nullopt, "test t::net ... ignored, no network\n"},
      {"several workers",
       {.multi_worker = true},
       RunSetup{}.started_together(),
       std::nullopt,
       "test t::net ... ignored, no network\n"},
      {"timed",
       {.time_options = TimeOptions{}},
       {},
       CheckTime{ns(3'000'000)},
       "test t::net ... ignored, no network <0.003s>\n"},
  };
  for (const SkipLineCase& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySink sink;
    PrettyWriter writer(sink, c.settings);
    // The first check also has captured output. It must not appear, since the comparison covers
    // everything up to the result line and leaves no room for a section.
    const std::vector<Step> steps = {
        {named("t::net"), CheckOutcome{CheckOutcome::Kind::Ignored, "no network"}, c.time, "x"},
        {marked, ignored_outcome(), std::nullopt, ""}};
    ASSERT_TRUE(play_run(writer, steps, c.setup).result.has_value());
    // Cuts the report before its last line, so that the counts and the duration need not be
    // repeated for each case.
    EXPECT_EQ(sink.bytes().substr(0, sink.bytes().find("\ntest result")),
              std::string("\nrunning 2 tests\n") + c.line + "test t::marked ... ignored\n");
  }
  ColorRecordingSink sink;
  PrettyWriter writer(sink, {.color = true});
  ASSERT_TRUE(
      play_run(writer, {{named("t::net"), CheckOutcome{CheckOutcome::Kind::Ignored, "no network"},
                         std::nullopt, ""}})
          .result.has_value());
  // The reset comes before the comma, so the reason is written in the terminal's normal colour.
  EXPECT_NE(sink.bytes().find("test t::net ... <fg 3>ignored<reset>, no network\n"),
            std::string::npos)
      << sink.bytes();
}

// A check's kind and duration with the time text they give. Limits are inclusive, so a unit check
// at exactly 50 ms is already coloured. The exact duration is compared, not the printed one:
// 59'999'999'999 ns prints as 60.000s but stays plain, while 60'000'000'000 ns prints the same and
// is coloured. The space before the time lies inside the colour.
struct TimeCase {
  CheckKind kind;
  std::int64_t nanos;
  const char* coloured;  ///< the time part with colour on
};

// Unit checks use the configurable limits (50 ms warn, 100 ms critical by default); the
// unknown kind always uses 60 s and 120 s. Colour off always writes the time plain.
const TimeCase TIME_CASES[] = {
    {CheckKind::Unknown, 1'000'000, " <0.001s>"},
    {CheckKind::Unknown, 59'999'999'999, " <60.000s>"},
    {CheckKind::Unknown, 60'000'000'000, "<fg 3> <60.000s><reset>"},
    {CheckKind::Unknown, 120'000'000'000, "<fg 1> <120.000s><reset>"},
    {CheckKind::Unit, 49'000'000, " <0.049s>"},
    {CheckKind::Unit, 50'000'000, "<fg 3> <0.050s><reset>"},
    {CheckKind::Unit, 100'000'000, "<fg 1> <0.100s><reset>"},
};

TEST(PrettyWriter, CheckTimesColouredByKindLimits) {
  for (const TimeCase& c : TIME_CASES) {
    SCOPED_TRACE(c.nanos);
    const Step step{named("tests::t", c.kind), passed(), CheckTime{ns(c.nanos)}, ""};
    ColorRecordingSink coloured;
    PrettyWriter with_colour(coloured, {.color = true, .time_options = TimeOptions{}});
    // The result is reported without a start before it. With one worker the start writes the head
    // of the line, so the bytes begin directly with the outcome.
    ASSERT_TRUE(
        with_colour.check_finished(step.check, step.outcome, step.time, "", {}).has_value());
    EXPECT_EQ(coloured.bytes(), std::string("<fg 2>ok<reset>") + c.coloured + "\n");

    MemorySink plain;
    PrettyWriter without_colour(plain, {.time_options = TimeOptions{}});
    ASSERT_TRUE(
        without_colour.check_finished(step.check, step.outcome, step.time, "", {}).has_value());
    // The plain form is the same for every kind and duration, with no colour and no reset,
    // whichever limit was passed.
    EXPECT_EQ(plain.bytes(), "ok <" + CheckTime{ns(c.nanos)}.text() + ">\n");
  }
}

// Times show only when the writer has time options and the check has a time.
TEST(PrettyWriter, TimesNeedTimeOptions) {
  // The same step, with its time, goes through both writers; the time options are the only
  // difference between the two reports.
  const Step step{named("demo::alpha_read_round_trip"), passed(), CheckTime{ns(1'000'000)}, ""};
  MemorySink with_options;
  PrettyWriter timed(with_options, {.time_options = TimeOptions{}});
  ASSERT_TRUE(play_run(timed, {step}).result.has_value());
  EXPECT_NE(with_options.bytes().find("test demo::alpha_read_round_trip ... ok <0.001s>\n"),
            std::string::npos);

  MemorySink without_options;
  PrettyWriter untimed(without_options);
  // The check has a time here as well, but without time options the line ends right after the
  // outcome.
  ASSERT_TRUE(play_run(untimed, {step}).result.has_value());
  EXPECT_NE(without_options.bytes().find("round_trip ... ok\n"), std::string::npos);
}

// Every piece of the report is flushed before the next one is started, so output printed
// directly by checks can never overtake it.
TEST(PrettyWriter, FlushesEveryPiece) {
  std::vector<Step> steps = all_checks(passed());
  // One failure with output, together with colour, times and shown output, brings all kinds of
  // pieces into the run: result lines, the successes and failures sections and the coloured
  // verdict.
  steps[3].outcome = failed();
  steps[3].captured = "x\n";
  EventSink sink;
  PrettyWriter writer(sink, {.color = true, .time_options = TimeOptions{}, .show_output = true});
  ASSERT_TRUE(play_run(writer, steps).result.has_value());
  // True while bytes have been written but not yet flushed. Other events than the three handled
  // below leave it as it is.
  bool pending = false;
  for (const std::string& event : sink.events) {
    SCOPED_TRACE(event);
    if (event == "flush") {
      pending = false;
    } else if (event.starts_with("write:")) {
      pending = true;
    } else if (event.starts_with("fg:")) {
      // A colour may be set only when nothing is waiting, otherwise text written earlier could
      // come out in the new colour.
      ASSERT_FALSE(pending);
    }
  }
  // The run must end with a flush too, or its last line could stay in the buffer.
  EXPECT_FALSE(pending);
}

TEST(PrettyWriter, ListsChecksWithCounts) {
  MemorySink sink;
  PrettyWriter writer(sink);
  // A listing needs no run around it: each check gives a line at once, and the counts come at its
  // end.
  ASSERT_TRUE(play_listing(writer, registry()).has_value());
  std::string expected;
  for (const CheckDescriptor& d : registry()) expected += d.name + ": test\n";
  // An empty line separates the names from the counts.
  EXPECT_EQ(sink.bytes(), expected + "\n16 tests, 0 benchmarks\n");
  EXPECT_TRUE(sink.bytes().starts_with("demo::alpha_read_round_trip: test\n"));

  MemorySink none;
  PrettyWriter empty(none);
  // Without names the separating empty line is left out as well, so the counts are the first line.
  ASSERT_TRUE(play_listing(empty, {}).has_value());
  EXPECT_EQ(none.bytes(), "0 tests, 0 benchmarks\n");

  MemorySink one;
  PrettyWriter single(one);
  ASSERT_TRUE(play_listing(single, {named("tests::x")}).has_value());
  // The count of one is singular for tests, while the 0 of benchmarks takes the plural.
  EXPECT_EQ(one.bytes(), "tests::x: test\n\n1 test, 0 benchmarks\n");
}

// The first failed write ends the operation with that error; nothing after it is written.
TEST(PrettyWriter, WriteErrorsComeBack) {
  // Each budget lets that many writes through and stops the run at a later place than the one
  // before. A failing check with output needs more than five writes, so all six budgets run out
  // before the report is complete.
  for (int budget = 0; budget < 6; ++budget) {
    SCOPED_TRACE(budget);
    FailingSink sink(budget);
    PrettyWriter writer(sink);
    const PlayedRun run = play_run(writer, {{named("tests::a"), failed(), std::nullopt, "x"}});
    ASSERT_FALSE(run.result.has_value());
    EXPECT_EQ(run.result.error().os_code, 32);
  }
  MemorySink sink;
  PrettyWriter writer(sink);
  RunTally tally;
  tally.failed = 1;
  // Failed checks are not an error of the writer: the run ends with a value, and that value is
  // false. A caller has to look at both, whether there is a value and what it says.
  EXPECT_EQ(writer.end_run(tally), false);
}

// A crashed check's early copy of its output goes out at once, on lines of its own: with one
// worker the waiting "test NAME ... " is ended first and the result gets a whole line; bytes
// without a final line feed get one, so that the result's line starts a line; with several
// workers no line waits. Nothing printed, nothing written: the waiting line stays.
TEST(PrettyWriter, CrashOutputStandsOnLinesOfItsOwn) {
  // An empty tally is enough, as the run is never ended here and so no counts are written.
  const RunTally tally;
  // Each case gives the crashed check's bytes and the whole output up to the second check's
  // result. With "partial" and one worker, one line feed ends the waiting head and another ends
  // the bytes, and then the head is written again with the result.
  const struct {
    const char* label;
    bool multi_worker;
    const char* captured;
    const char* want;
  } cases[] = {
      {"one worker", false, "early copy\n",
       "\nrunning 2 tests\ntest a::x ... \nearly copy\ntest a::x ... FAILED\ntest a::y ... ok\n"},
      {"one worker, no final line feed", false, "partial",
       "\nrunning 2 tests\ntest a::x ... \npartial\ntest a::x ... FAILED\ntest a::y ... ok\n"},
      {"one worker, nothing printed", false, "",
       "\nrunning 2 tests\ntest a::x ... FAILED\ntest a::y ... ok\n"},
      {"several workers", true, "early\ncopy\n",
       "\nrunning 2 tests\nearly\ncopy\ntest a::x ... FAILED\ntest a::y ... ok\n"},
      {"several workers, no final line feed", true, "line\npart",
       "\nrunning 2 tests\nline\npart\ntest a::x ... FAILED\ntest a::y ... ok\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySink sink;
    PrettyWriter writer(sink, {.multi_worker = c.multi_worker});
    ASSERT_TRUE(writer.begin_run(2, std::nullopt).has_value());
    ASSERT_TRUE(writer.check_started(named("a::x")).has_value());
    // Has to come between the start and the result of the check, which is the time when a head can
    // be waiting.
    ASSERT_TRUE(writer.crash_output(c.captured).has_value());
    // The same bytes are passed again with the result, as they belong to the check's captured
    // output. The expected text has them once, so the result line must not repeat them.
    ASSERT_TRUE(writer.check_finished(named("a::x"), failed(), std::nullopt, c.captured, tally));
    // A second, ordinary check shows that the crash leaves nothing behind: its line has one head
    // and its outcome follows directly.
    ASSERT_TRUE(writer.check_started(named("a::y")).has_value());
    ASSERT_TRUE(writer.check_finished(named("a::y"), passed(), std::nullopt, "", tally));
    EXPECT_EQ(sink.bytes(), c.want);
  }
}

}  // namespace
}  // namespace checkrun
