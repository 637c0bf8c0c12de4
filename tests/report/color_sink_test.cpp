// The colour sink on a descriptor: exact sequences from a terminal description, buffering up to
// the reset or a line feed, and the choice of sink and colour.
#include "runner/terminal/color_sink.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "runner/cli/options.hpp"
#include "runner/report/json_writer.hpp"
#include "runner/report/pretty_writer.hpp"
#include "tests/report/report_fixture.hpp"

namespace checkrun {
namespace {

using namespace checkrun::testing;

TerminalEntry ansi_entry() {
  TerminalEntry entry;
  entry.names = {"fixture-ansi"};
  entry.numbers = {{"colors", 8}};
  entry.strings = {{"setaf", "\x1b[3%p1%dm"}, {"setab", "\x1b[4%p1%dm"}, {"sgr0", "\x1b[m"}};
  return entry;
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
      ::fcntl(read_end, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  /// What has arrived so far, without waiting.
  std::string available() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(read_end, buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

TEST(ColorSink, WritesTheTerminalsSequences) {
  Pipe pipe;
  ColorSink sink(ColorTerminal(ansi_entry()), pipe.write_end);
  ASSERT_TRUE(put_colored(sink, true, "ok", Color::Green).has_value());
  ASSERT_TRUE(put_colored(sink, true, "FAILED", Color::Red).has_value());
  ASSERT_TRUE(put_colored(sink, true, "ignored", Color::Yellow).has_value());
  ASSERT_TRUE(put_colored(sink, false, "plain", Color::Red).has_value());
  ASSERT_TRUE(put_plain(sink, " text").has_value());
  EXPECT_EQ(pipe.available(),
            "\x1b[32mok\x1b[m\x1b[31mFAILED\x1b[m\x1b[33mignored\x1b[mplain text");
}

// The sequence, the word and the reset leave together: a reader never sees the colour set
// without the reset that ends it.
TEST(ColorSink, HoldsBytesUntilResetOrLineFeed) {
  Pipe pipe;
  ColorSink sink(ColorTerminal(ansi_entry()), pipe.write_end);
  ASSERT_EQ(sink.set_foreground(Color::Green), true);
  ASSERT_TRUE(sink.write("ok").has_value());
  EXPECT_EQ(pipe.available(), "");
  ASSERT_EQ(sink.reset(), true);
  EXPECT_EQ(pipe.available(), "\x1b[32mok\x1b[m");

  // Writers that never flush (JSON lines, the JUnit declaration) leave at each line feed.
  ASSERT_TRUE(sink.write("<?xml?>").has_value());
  EXPECT_EQ(pipe.available(), "");
  ASSERT_TRUE(sink.write("<doc/>\n").has_value());
  EXPECT_EQ(pipe.available(), "<?xml?><doc/>\n");
  JsonWriter json(sink);
  ASSERT_TRUE(json.check_started(named("t::a")).has_value());
  EXPECT_EQ(pipe.available(), "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"t::a\" }\n");

  // Whatever is still held goes out when the sink ends.
  {
    ColorSink last(ColorTerminal(ansi_entry()), pipe.write_end);
    ASSERT_TRUE(last.write("tail").has_value());
    EXPECT_EQ(pipe.available(), "");
  }
  EXPECT_EQ(pipe.available(), "tail");
}

// Without setab the colour count is 0: no colour is set, yet the reset still follows the word.
// Without any reset capability nothing at all is added.
TEST(ColorSink, MissingCapabilities) {
  TerminalEntry no_setab = ansi_entry();
  no_setab.strings.erase("setab");
  Pipe pipe;
  ColorSink sink(ColorTerminal(no_setab), pipe.write_end);
  EXPECT_EQ(sink.set_foreground(Color::Green), false);
  ASSERT_TRUE(put_colored(sink, true, "ok", Color::Green).has_value());
  EXPECT_EQ(pipe.available(), "ok\x1b[m");

  TerminalEntry bare;
  bare.names = {"bare"};
  ColorSink bare_sink(ColorTerminal(bare), pipe.write_end);
  EXPECT_EQ(bare_sink.reset(), false);
  ASSERT_TRUE(put_colored(bare_sink, true, "ok", Color::Green).has_value());
  EXPECT_EQ(pipe.available(), "ok");
}

// A capability that does not expand fails the write with an invalid-data error.
TEST(ColorSink, ExpansionErrorsComeBack) {
  TerminalEntry broken = ansi_entry();
  broken.strings["setaf"] = "\x1b[3%p1%dm%";
  Pipe pipe;
  ColorSink sink(ColorTerminal(broken), pipe.write_end);
  const IoResult result = put_colored(sink, true, "ok", Color::Green);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, IoError::Kind::InvalidData);
  EXPECT_FALSE(result.error().message.empty());
}

TEST(ColorSink, WriteErrorsComeBack) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "/dev/full is not available";
  {
    ColorSink sink(ColorTerminal(ansi_entry()), full);
    const IoResult result = put_colored(sink, true, "ok", Color::Green);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().os_code, ENOSPC);
    const IoResult line = sink.write("line\n");
    ASSERT_FALSE(line.has_value());
    EXPECT_EQ(line.error().os_code, ENOSPC);
  }
  ::close(full);
}

// A whole pretty run through the sink carries exactly the description's sequences.
TEST(ColorSink, PrettyRunWithEscapes) {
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
}

struct ColorChoiceCase {
  ColorChoice choice;
  bool capture_on;
  bool tty;
  bool want;
};

constexpr ColorChoiceCase COLOR_CHOICE_CASES[] = {
    {ColorChoice::Never, true, true, false},   {ColorChoice::Never, false, false, false},
    {ColorChoice::Always, false, false, true}, {ColorChoice::Always, true, true, true},
    {ColorChoice::Auto, true, true, true},     {ColorChoice::Auto, false, true, false},
    {ColorChoice::Auto, true, false, false},   {ColorChoice::Auto, false, false, false},
};

TEST(UseColor, FollowsChoiceCaptureAndTerminal) {
  for (const ColorChoiceCase& c : COLOR_CHOICE_CASES) {
    SCOPED_TRACE(static_cast<int>(c.choice) * 4 + c.capture_on * 2 + c.tty);
    EXPECT_EQ(use_color(c.choice, c.capture_on, c.tty), c.want);
  }
}

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// No description gives plain standard output; the built-in mintty description gives the
// colour sink with its own sequences.
TEST(MakeStdoutSink, ChoosesByTerminalDescription) {
  const auto no_term = make_stdout_sink(env_of({}));
  EXPECT_NE(dynamic_cast<StdoutSink*>(no_term.get()), nullptr);

  const std::string empty_dir = ::testing::TempDir() + "color_sink_empty_terminfo";
  std::filesystem::create_directories(empty_dir);
  const auto unknown = make_stdout_sink(
      env_of({{"TERM", "no-such-terminal"}, {"TERMINFO", empty_dir}, {"TERMINFO_DIRS", empty_dir}}));
  EXPECT_NE(dynamic_cast<StdoutSink*>(unknown.get()), nullptr);

  const auto mintty = make_stdout_sink(env_of({{"TERM", "no-such-terminal"},
                                               {"TERMINFO_DIRS", empty_dir},
                                               {"MSYSCON", "mintty.exe"}}));
  ASSERT_NE(dynamic_cast<ColorSink*>(mintty.get()), nullptr);
  EXPECT_EQ(mintty->set_foreground(Color::Green), true);
  EXPECT_EQ(mintty->reset(), true);
}

}  // namespace
}  // namespace checkrun
