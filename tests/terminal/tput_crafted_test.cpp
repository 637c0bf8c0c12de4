// Crafted setaf strings that the terminfo compiler accepts, expanded by us and by tput.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/terminal/color_terminal.hpp"
#include "tests/terminal/terminal_test_support.hpp"
#include "tests/terminal/tput_support.hpp"

namespace checkrun {
namespace {

using terminal_test::fake_environment;
using terminal_test::run_command;
using terminal_test::shell_quote;
using terminal_test::TempDir;
using terminal_test::write_file;

// Checks our expansion of setaf against tput's, so no expected bytes are written down here. The
// test turns the table into one terminfo source with an entry per row, compiles it into a
// temporary directory, and finds each row's entry again by the name built from its index. Both
// sides then expand the same compiled string with the same colour.
struct Crafted {
  // The C++ literal doubles the backslash, so "\\E[" reaches tic as \E[ and compiles to an escape
  // byte and a bracket.
  const char* setaf;  ///< in terminfo source form
  // Kept below the 256 colours that each generated description declares; the largest here is 26.
  int color;
};

// Open conditionals at several depths, wide fields, run-time conditions and %c edge values.
const Crafted CASES[] = {
    {"<%?%p1%{2}%=%tA%eB", 2},
    {"<%?%p1%{2}%=%tA%eB", 1},
    {"<%?%p1%t%?%p1%{1}%=%tA%eB>", 1},
    {"<%?%p1%t%?%p1%{1}%=%tA%eB>", 2},
    {"<%?%p1%tA%e%?%p1%{2}%=%tB%eC>", 2},
    {"<%?%p1%{3}%<%tX%e%?%p1%{2}%>%tY%e%?%p1%tZ>", 3},
    {"<%?%p1%t%?%p1%t%?%p1%tA>", 1},
    {"\\E[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d", 3},
    {"\\E[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d", 12},
    {"<%p1%9999d>", 1},
    {"<%p1%10000d>", 1},
    {"<%p1%65535d>", 1},
    {"<%p1%.10000d>", 2},
    {"<%p1%:-#10001x|%p1%4294967297d>", 26},
    {"<%p1%{0}%/%d|%p1%{0}%m%d>", 3},
    {"<%d|%p1%d>", 1},
    {"<%p1%Pa%Pb%gb%d%?%tT%eF%;%l%d%s>", 2},
    {"<%p1%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}%{19}"
     "%{20}%{21}%d%d>",
     1},
    {"<%p1%{0}%c%p1%d>", 1},
    {"<%p1%{256}%c%p1%d>", 1},
};

TEST(TputCrafted, ExpandsAsTputDoes) {
  ASSERT_TRUE(terminal_test::tput_path().has_value()) << "tput is not installed (ncurses-bin)";
  TempDir db;
  std::string source;
  for (std::size_t i = 0; i < std::size(CASES); ++i) {
    const std::string name = "crafted" + std::to_string(i);
    // setab is there because ColorTerminal takes no colour count from a description without it.
    source +=
        name + "|" + name + "-a|crafted description " + std::to_string(i) +
        ",\n\tcolors#256, pairs#64, setab=\\E[4%p1%dm, sgr0=\\E[m,\n\tsetaf=" + CASES[i].setaf +
        ",\n";
  }
  write_file(db.path() / "crafted.ti", source);
  const std::string file = shell_quote((db.path() / "crafted.ti").string());
  // The compiler's check mode must pass every string without a word.
  const auto checked = run_command("tic -c " + file + " 2>&1");
  ASSERT_EQ(checked.status, 0);
  // tic can warn and still exit with 0, so its output, with standard error merged in, must be
  // empty as well.
  ASSERT_EQ(checked.output, "");
  const auto compiled =
      run_command("tic -o " + shell_quote(db.path().string()) + " " + file + " 2>&1");
  ASSERT_EQ(compiled.status, 0) << compiled.output;

  for (std::size_t i = 0; i < std::size(CASES); ++i) {
    const std::string name = "crafted" + std::to_string(i);
    SCOPED_TRACE(std::string(CASES[i].setaf) + " with " + std::to_string(CASES[i].color));
    const auto want = terminal_test::run_tput(name, {"setaf", std::to_string(CASES[i].color)},
                                              db.path().string());
    ASSERT_EQ(want.status, 0);
    const auto terminal = ColorTerminal::from_environment(
        fake_environment({{"TERM", name}, {"TERMINFO", db.path().string()}}));
    ASSERT_TRUE(terminal.has_value());
    const auto got = terminal->foreground(static_cast<std::uint32_t>(CASES[i].color));
    ASSERT_TRUE(got.has_value()) << got.error().describe();
    // For "<%?%p1%{2}%=%tA%eB", which never closes its conditional, colour 2 gives "<A" and colour
    // 1 gives "<B". The "(nothing)" text keeps a missing sequence from matching empty output.
    EXPECT_EQ(got->value_or("(nothing)"), want.bytes);
  }
}

}  // namespace
}  // namespace checkrun
