// The report writers through the colour sink of the terminal layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/report/json_writer.hpp"
#include "runner/report/pretty_writer.hpp"
#include "runner/terminal/color_sink.hpp"
#include "tests/report/report_fixture.hpp"
#include "tests/terminal/color_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

// A whole pretty run through the sink carries exactly the description's sequences; the lines
// of a writer that never flushes leave at each line feed.
TEST(ColorSink, WritersThroughTheSink) {
  Pipe pipe;
  ColorSink sink(ColorTerminal(ansi_entry()), pipe.write_end);
  PrettyWriter writer(sink, {.color = true, .time_options = TimeOptions{}});
  const std::vector<Step> steps = {
      {named("tests::a"), passed(), CheckTime{ns(1'000'000)}, ""},
      {named("tests::b"), failed(), CheckTime{ns(61'000'000'000)}, ""},
  };
  ASSERT_TRUE(play_run(writer, steps).result.has_value());
  EXPECT_EQ(pipe.available(),
            "\nrunning 2 tests\n"
            "test tests::a ... \x1b[32mok\x1b[m <0.001s>\n"
            "test tests::b ... \x1b[31mFAILED\x1b[m\x1b[33m <61.000s>\x1b[m\n"
            "\nfailures:\n\nfailures:\n    tests::b\n"
            "\ntest result: \x1b[31mFAILED\x1b[m. 1 passed; 1 failed; 0 ignored; 0 measured; "
            "0 filtered out; finished in 0.00s\n\n");

  JsonWriter json(sink);
  ASSERT_TRUE(json.check_started(named("t::a")).has_value());
  EXPECT_EQ(pipe.available(),
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"t::a\" }\n");
}

}  // namespace
}  // namespace checkrun
