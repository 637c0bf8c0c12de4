// The writer factories: which writer each format gets, for a run and for a listing.
#include "runner/report/report_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runner/report/json_writer.hpp"
#include "runner/report/junit_writer.hpp"
#include "runner/report/pretty_writer.hpp"
#include "runner/report/terse_writer.hpp"
#include "runner/report/writer_factory.hpp"
#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

// Makes writers through the two factories and checks them in two ways: by the dynamic type behind
// the returned pointer, and by the exact text they put into a sink. Runs are driven as a whole
// through play_run or by direct check_started and check_finished calls, listings through
// play_listing. Each sink is declared before the writer made on it, so it outlives that writer.
template <class W>
bool is(const std::unique_ptr<ReportWriter>& writer) {
  // A null pointer stays null through the cast, so a factory that returned no writer fails the
  // expectation instead of crashing the test.
  return dynamic_cast<W*>(writer.get()) != nullptr;
}

TEST(MakeRunWriter, OneWriterPerFormat) {
  MemorySink sink;
  EXPECT_TRUE(is<PrettyWriter>(make_run_writer(ReportFormat::Pretty, sink, {})));
  EXPECT_TRUE(is<TerseWriter>(make_run_writer(ReportFormat::Terse, sink, {})));
  EXPECT_TRUE(is<JsonWriter>(make_run_writer(ReportFormat::Json, sink, {.color = true})));
  EXPECT_TRUE(is<JunitWriter>(make_run_writer(ReportFormat::Junit, sink, {.color = true})));
}

// What a passed check printed shows in every format exactly when the writer was made with
// show-output.
TEST(MakeRunWriter, ShowOutputReachesEveryWriter) {
  const std::vector<Step> steps = {{named("t::a"), passed(), std::nullopt, "printed-by-a\n"}};
  for (const ReportFormat format :
       {ReportFormat::Pretty, ReportFormat::Terse, ReportFormat::Json, ReportFormat::Junit}) {
    for (const bool show : {false, true}) {
      // Doubling the format leaves room for the flag, so each combination gets its own number: a
      // format of value 1 traces as 2 without output and 3 with it.
      SCOPED_TRACE(static_cast<int>(format) * 2 + show);
      MemorySink sink;
      auto writer = make_run_writer(format, sink, {.show_output = show});
      ASSERT_TRUE(play_run(*writer, steps).result.has_value());
      // Comparing the search result with show tests both directions: the text must be there when
      // asked for and absent otherwise.
      EXPECT_EQ(sink.bytes().find("printed-by-a") != std::string::npos, show) << sink.bytes();
    }
  }
}

// The colour flag, the worker flag and the time options reach the human-readable writers;
// the machine-readable ones never colour.
TEST(MakeRunWriter, PassesSettingsOn) {
  const Step step{named("t::a"), passed(), CheckTime{ns(1'000'000)}, ""};
  struct Case {
    ReportFormat format;
    bool multi_worker;
    const char* after_start;
    const char* output;
  };
  // The worker flag moves the point where Pretty writes the name: a single worker prints it at the
  // start and completes the line later, several print nothing until the finish. JUnit has written
  // nothing even after the finish. The step's 1'000'000 ns are 1 ms, hence 0.001.
  const Case cases[] = {
      {ReportFormat::Pretty, false, "test t::a ... ", "test t::a ... <fg 2>ok<reset> <0.001s>\n"},
      {ReportFormat::Pretty, true, "", "test t::a ... <fg 2>ok<reset> <0.001s>\n"},
      {ReportFormat::Terse, false, "", "<fg 2>.<reset>"},
      {ReportFormat::Json, false,
       "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"t::a\" }\n",
       "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"t::a\" }\n"
       "{ \"type\": \"test\", \"name\": \"t::a\", \"event\": \"ok\", \"exec_time\": 0.001 }\n"},
      {ReportFormat::Junit, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format) * 2 + c.multi_worker);
    ColorRecordingSink sink;
    auto writer = make_run_writer(
        c.format, sink,
        {.color = true, .multi_worker = c.multi_worker, .time_options = TimeOptions{}});
    ASSERT_TRUE(writer->check_started(step.check).has_value());
    EXPECT_EQ(sink.bytes(), c.after_start);
    ASSERT_TRUE(writer->check_finished(step.check, step.outcome, step.time, "", {}).has_value());
    // The sink accumulates, so output includes what after_start already held.
    EXPECT_EQ(sink.bytes(), c.output);
  }
}

TEST(MakeListWriter, JunitListsLikePretty) {
  const std::vector<CheckDescriptor> checks = {named("t::a")};
  struct Case {
    ReportFormat format;
    const char* output;
  };
  // One check gives the singular "1 test" while zero keeps the plural; Terse has no count line.
  const Case cases[] = {
      {ReportFormat::Pretty, "t::a: test\n\n1 test, 0 benchmarks\n"},
      {ReportFormat::Junit, "t::a: test\n\n1 test, 0 benchmarks\n"},
      {ReportFormat::Terse, "t::a: test\n"},
      {ReportFormat::Json,
       "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
       "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"t::a\", \"ignore\": false, "
       "\"ignore_message\": \"\", \"source_path\": \"\", \"start_line\": 0, \"start_col\": 0, "
       "\"end_line\": 0, \"end_col\": 0 }\n"
       "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 0, "
       "\"total\": 1, \"ignored\": 0 }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    ColorRecordingSink sink;
    auto writer = make_list_writer(c.format, sink);
    ASSERT_TRUE(play_listing(*writer, checks).has_value());
    // The recording sink marks every colour change: a listing has none.
    EXPECT_EQ(sink.bytes(), c.output);
  }
}

}  // namespace
}  // namespace checkrun
