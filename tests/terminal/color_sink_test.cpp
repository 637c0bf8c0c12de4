// The colour sink on a descriptor: exact sequences from a terminal description, buffering up to
// the reset or a line feed, and the choice of sink.
#include "runner/terminal/color_sink.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "tests/terminal/color_fixture.hpp"

namespace checkrun {
namespace {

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

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// No description gives plain standard output; the built-in mintty description gives the
// colour sink with its own sequences, but only when colour is to be used.
TEST(MakeStdoutSink, ChoosesByTerminalDescription) {
  const auto no_term = make_stdout_sink(env_of({}), true);
  EXPECT_NE(dynamic_cast<StdoutSink*>(no_term.get()), nullptr);

  const std::string empty_dir = ::testing::TempDir() + "color_sink_empty_terminfo";
  std::filesystem::create_directories(empty_dir);
  const auto unknown = make_stdout_sink(
      env_of({{"TERM", "no-such-terminal"}, {"TERMINFO", empty_dir}, {"TERMINFO_DIRS", empty_dir}}),
      true);
  EXPECT_NE(dynamic_cast<StdoutSink*>(unknown.get()), nullptr);

  const auto mintty_env = env_of(
      {{"TERM", "no-such-terminal"}, {"TERMINFO_DIRS", empty_dir}, {"MSYSCON", "mintty.exe"}});
  EXPECT_NE(dynamic_cast<StdoutSink*>(make_stdout_sink(mintty_env, false).get()), nullptr);
  const auto mintty = make_stdout_sink(mintty_env, true);
  ASSERT_NE(dynamic_cast<ColorSink*>(mintty.get()), nullptr);
  EXPECT_EQ(mintty->set_foreground(Color::Green), true);
  EXPECT_EQ(mintty->reset(), true);
}

}  // namespace
}  // namespace checkrun
