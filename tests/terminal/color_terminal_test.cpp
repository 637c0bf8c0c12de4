// Tests of the colour terminal: colour count, sequences, environment, fallback, real terminals.
//
// Fixtures are compiled by tic; the real descriptions of the system database are compared
// with what tput prints.
#include "runner/terminal/color_terminal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "runner/terminal/string_expander.hpp"
#include "tests/terminal/terminal_test_support.hpp"

namespace checkrun {
namespace {

namespace fs = std::filesystem;
using terminal_test::compile_fixture;
using terminal_test::fake_environment;
using terminal_test::run_command;
using terminal_test::TempDir;
using terminal_test::write_file;

using Sequence = std::expected<std::optional<std::string>, IoError>;

TerminalEntry entry_with(std::map<std::string, std::uint32_t> numbers,
                         std::map<std::string, std::string> strings) {
  TerminalEntry e;
  e.names = {"test"};
  e.numbers = std::move(numbers);
  e.strings = std::move(strings);
  return e;
}

const std::string SETAF = "\x1b[3%p1%dm";
const std::string SETAB = "\x1b[4%p1%dm";

// The colour count is "colors" only when both colour strings are there.
TEST(ColorTerminal, ColorCountRule) {
  struct Case {
    const char* label;
    TerminalEntry entry;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"both strings", entry_with({{"colors", 8}}, {{"setaf", SETAF}, {"setab", SETAB}}), 8},
      {"256", entry_with({{"colors", 256}}, {{"setaf", SETAF}, {"setab", SETAB}}), 256},
      {"no setab", entry_with({{"colors", 8}}, {{"setaf", SETAF}}), 0},
      {"no setaf", entry_with({{"colors", 8}}, {{"setab", SETAB}}), 0},
      {"no colors", entry_with({}, {{"setaf", SETAF}, {"setab", SETAB}}), 0},
      {"empty colour strings", entry_with({{"colors", 8}}, {{"setaf", ""}, {"setab", ""}}), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ColorTerminal(c.entry).color_count(), c.want);
  }
}

// A colour is written only below the colour count; the sequence is the expansion of setaf.
TEST(ColorTerminal, Foreground) {
  const ColorTerminal eight(entry_with({{"colors", 8}}, {{"setaf", SETAF}, {"setab", SETAB}}));
  EXPECT_EQ(eight.foreground(0), Sequence("\x1b[30m"));
  EXPECT_EQ(eight.foreground(2), Sequence("\x1b[32m"));
  EXPECT_EQ(eight.foreground(7), Sequence("\x1b[37m"));
  EXPECT_EQ(eight.foreground(8), Sequence(std::nullopt));

  const ColorTerminal no_setab(entry_with({{"colors", 8}}, {{"setaf", SETAF}}));
  EXPECT_EQ(no_setab.foreground(1), Sequence(std::nullopt));

  const ColorTerminal padded(
      entry_with({{"colors", 8}}, {{"setaf", "\x1b[3%p1%dm$<5*>"}, {"setab", SETAB}}));
  EXPECT_EQ(padded.foreground(3), Sequence("\x1b[33m"));
}

// The reset is the first of sgr0, sgr and op, expanded with no parameters as setaf is, delays
// removed after the expansion.
TEST(ColorTerminal, Reset) {
  const std::string sgr = "\x1b[0%?%p1%t;7%;m$<2>";
  // Debian's dg+color: the flags are static variables, all 0 in an expansion of its own.
  const std::string dg_op = "\x1b[%?%gD%t2;%;%?%gU%t4;%;%?%gB%t5;%;%?%gR%t7;%;m";
  struct Case {
    const char* label;
    std::map<std::string, std::string> strings;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"sgr0 first", {{"sgr0", "\x1b[m\x0f$<2>"}, {"sgr", sgr}, {"op", "\x1b[39m"}}, "\x1b[m\x0f"},
      {"sgr next", {{"sgr", sgr}, {"op", "\x1b[39m"}}, "\x1b[0m"},
      {"op last", {{"op", "\x1b[39;49m"}}, "\x1b[39;49m"},
      {"sgr0 with a constant", {{"sgr0", "\x1b[%{0}%dm"}}, "\x1b[0m"},
      {"padding removed after expansion", {{"sgr0", "\x1b[%{0}%dm$<5>"}}, "\x1b[0m"},
      {"a padding the expansion forms", {{"sgr0", "\x1b[m$<%{5}%d>"}}, "\x1b[m"},
      {"op with static variables", {{"op", dg_op}}, "\x1b[m"},
      {"percent sign", {{"sgr0", "\x1b[m%%"}}, "\x1b[m%"},
      {"%c of 0", {{"sgr0", "\x1b[m%{0}%c"}}, "\x1b[m\x80"},
      {"a missing parameter is 0", {{"op", "\x1b[%p1%dm"}}, "\x1b[0m"},
      {"empty sgr0 still wins", {{"sgr0", ""}, {"op", "\x1b[39m"}}, ""},
      {"none of them", {{"setaf", SETAF}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ColorTerminal(entry_with({}, c.strings)).reset(), Sequence(c.want));
  }
}

// A string that does not expand is an "invalid data" error carrying the complaint.
TEST(ColorTerminal, ExpansionErrors) {
  const ColorTerminal broken(
      entry_with({{"colors", 8}}, {{"setaf", "\x1b[3%p1%z"}, {"setab", SETAB}, {"sgr", "%p1%s"}}));
  EXPECT_EQ(broken.foreground(1),
            Sequence(std::unexpected(IoError::invalid_data("unknown operator `%z` at byte 6"))));
  EXPECT_EQ(broken.reset(), Sequence(std::unexpected(IoError::invalid_data(
                                "`%s` needs a string but found a number at byte 3"))));
  // sgr0 and op are expanded as sgr is, so their faults are errors too; the first of the
  // three that the entry has is the one that counts.
  const ColorTerminal broken_sgr0(entry_with({}, {{"sgr0", "\x1b[%z"}, {"op", "\x1b[m"}}));
  EXPECT_EQ(broken_sgr0.reset(),
            Sequence(std::unexpected(IoError::invalid_data("unknown operator `%z` at byte 2"))));
  const ColorTerminal broken_op(entry_with({}, {{"op", "\x1b[%;m"}}));
  EXPECT_FALSE(broken_op.reset().has_value());
  // A colour the count rules out is not expanded, so it cannot fail.
  EXPECT_EQ(broken.foreground(8), Sequence(std::nullopt));
}

/// The fixtures compiled once into one temporary database.
class CompiledFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new TempDir();
    for (const char* name : {"nosetab", "onlysgr", "direct"}) {
      ASSERT_EQ(compile_fixture(name, db_->path()), "");
    }
    ASSERT_EQ(compile_fixture("eight", db_->path(), "-x"), "");
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  /// Only the fixture database and an empty list, so nothing of the real system is read.
  static EnvLookup env_for(const std::string& term, const fs::path& terminfo,
                           std::map<std::string, std::string> extra = {}) {
    extra["TERM"] = term;
    extra["TERMINFO"] = terminfo.string();
    extra["TERMINFO_DIRS"] = (terminfo / "no-such-directory").string();
    return fake_environment(std::move(extra));
  }

  static TempDir* db_;
};

TempDir* CompiledFixtures::db_ = nullptr;

// Each fixture read through the environment gives the bytes its source describes.
TEST_F(CompiledFixtures, SequencesFromFixtures) {
  const auto eight = ColorTerminal::from_environment(env_for("fixture-eight", db_->path()));
  ASSERT_TRUE(eight.has_value());
  EXPECT_EQ(eight->color_count(), 8u);
  EXPECT_EQ(eight->foreground(1), Sequence("\x1b[31m"));
  EXPECT_EQ(eight->foreground(2), Sequence("\x1b[32m"));
  EXPECT_EQ(eight->foreground(3), Sequence("\x1b[33m"));
  EXPECT_EQ(eight->reset(), Sequence("\x1b[0m"));  // sgr0 is "\E[0m$<2>"

  const auto nosetab = ColorTerminal::from_environment(env_for("fixture-nosetab", db_->path()));
  ASSERT_TRUE(nosetab.has_value());
  EXPECT_EQ(nosetab->color_count(), 0u);
  EXPECT_EQ(nosetab->foreground(2), Sequence(std::nullopt));
  EXPECT_EQ(nosetab->reset(), Sequence("\x1b[m"));

  const auto onlysgr = ColorTerminal::from_environment(env_for("fixture-onlysgr", db_->path()));
  ASSERT_TRUE(onlysgr.has_value());
  EXPECT_EQ(onlysgr->foreground(2), Sequence("\x1b[32m"));
  EXPECT_EQ(onlysgr->reset(), Sequence("\x1b[0m\x0f"));

  const auto direct = ColorTerminal::from_environment(env_for("fixture-direct", db_->path()));
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct->color_count(), 0x1000000u);
  EXPECT_EQ(direct->foreground(2), Sequence("\x1b[38;2;0;0;2m"));
  EXPECT_EQ(direct->foreground(0x123456), Sequence("\x1b[38;2;18;52;86m"));
  EXPECT_EQ(direct->foreground(0x1000000), Sequence(std::nullopt));
  EXPECT_EQ(direct->reset(), Sequence("\x1b[m"));
}

// A description filed only under the hexadecimal directory (66 for "f") is used.
TEST_F(CompiledFixtures, HexadecimalDirectory) {
  TempDir hex;
  fs::create_directories(hex.path() / "66");
  fs::copy_file(db_->path() / "f/fixture-eight", hex.path() / "66/fixture-eight");
  const auto t = ColorTerminal::from_environment(env_for("fixture-eight", hex.path()));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->entry().names.front(), "fixture-eight");
  EXPECT_EQ(t->foreground(2), Sequence("\x1b[32m"));
}

// When the built-in mintty entry stands in: whenever no usable file was found and MSYSCON is
// exactly "mintty.exe" — also for a TERM that names no description ("", "/", ".", "..") —
// but never without TERM.
TEST_F(CompiledFixtures, MinttyFallback) {
  TempDir bad;
  write_file(bad.path() / "f/fixture-garbage", "not a compiled description");
  fs::create_directories(bad.path() / "f/fixture-directory");
  ASSERT_EQ(::mkfifo((bad.path() / "f/fixture-fifo").c_str(), 0600), 0);
  // A good copy later in the search is never reached: the first existing path ends it.
  for (const char* name : {"fixture-garbage", "fixture-directory", "fixture-fifo"}) {
    fs::copy_file(db_->path() / "f/fixture-eight", db_->path() / "f" / name,
                  fs::copy_options::overwrite_existing);
  }
  const auto search = [&](std::map<std::string, std::string> extra) {
    extra["TERMINFO"] = bad.path().string();
    extra["TERMINFO_DIRS"] = db_->path().string();
    return ColorTerminal::from_environment(fake_environment(std::move(extra)));
  };

  struct Case {
    const char* label;
    std::map<std::string, std::string> env;
    bool builtin;
  };
  const Case cases[] = {
      {"unknown terminal", {{"TERM", "no-such-terminal"}, {"MSYSCON", "mintty.exe"}}, true},
      {"rejected file", {{"TERM", "fixture-garbage"}, {"MSYSCON", "mintty.exe"}}, true},
      {"directory at the path", {{"TERM", "fixture-directory"}, {"MSYSCON", "mintty.exe"}}, true},
      {"fifo at the path", {{"TERM", "fixture-fifo"}, {"MSYSCON", "mintty.exe"}}, true},
      {"empty TERM", {{"TERM", ""}, {"MSYSCON", "mintty.exe"}}, true},
      {"TERM with a slash", {{"TERM", "f/fixture-eight"}, {"MSYSCON", "mintty.exe"}}, true},
      {"TERM is ..", {{"TERM", ".."}, {"MSYSCON", "mintty.exe"}}, true},
      {"unknown without MSYSCON", {{"TERM", "no-such-terminal"}}, false},
      {"rejected without MSYSCON", {{"TERM", "fixture-garbage"}}, false},
      {"fifo without MSYSCON", {{"TERM", "fixture-fifo"}}, false},
      {"TERM is . without MSYSCON", {{"TERM", "."}}, false},
      {"other MSYSCON", {{"TERM", "no-such-terminal"}, {"MSYSCON", "mintty"}}, false},
      {"MSYSCON with a space", {{"TERM", "no-such-terminal"}, {"MSYSCON", "mintty.exe "}}, false},
      {"no TERM", {{"MSYSCON", "mintty.exe"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto t = search(c.env);
    ASSERT_EQ(t.has_value(), c.builtin);
    if (!c.builtin) continue;
    EXPECT_EQ(t->entry().names, std::vector<std::string>{"cygwin"});
    EXPECT_EQ(t->color_count(), 8u);
    EXPECT_EQ(t->entry().strings.at("setaf"), "\x1b\x5b\x33\x25\x70\x31\x25\x64\x6d");
    EXPECT_EQ(t->entry().strings.at("bold"), "\x1b[1m");
    EXPECT_EQ(t->foreground(2), Sequence("\x1b[32m"));
    EXPECT_EQ(t->reset(), Sequence("\x1b[0m"));
  }
  // A file that is found and accepted is used, MSYSCON or not.
  const auto found = search({{"TERM", "fixture-nosetab"}, {"MSYSCON", "mintty.exe"}});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->entry().names.front(), "fixture-nosetab");
}

std::string tput(const std::string& term, const std::string& args) {
  // env -i: tput searches its default directories, as the terminal built from {TERM} alone.
  return run_command("env -i tput -T" + term + " " + args + " 2>/dev/null").output;
}

// The system's own descriptions give the bytes tput gives. tput writes a delay as padding
// characters only when the line speed calls for it; on a pipe it writes none, so vt100's sgr0
// "\E[m^O$<2>" comes out as "\E[m^O", exactly the bytes left after our padding removal.
// Without setaf (vt100) tput prints nothing and we write nothing.
TEST(ColorTerminal, SystemDescriptionsMatchTput) {
  for (const std::string term :
       {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    const auto t = ColorTerminal::from_environment(fake_environment({{"TERM", term}}));
    ASSERT_TRUE(t.has_value()) << "no description for " << term;
    for (const std::uint32_t color : {1u, 2u, 3u}) {
      const auto ours = t->foreground(color);
      ASSERT_TRUE(ours.has_value()) << ours.error().describe();
      EXPECT_EQ(ours->value_or(""), tput(term, "setaf " + std::to_string(color))) << color;
    }
    const auto reset = t->reset();
    ASSERT_TRUE(reset.has_value() && reset->has_value());
    // tput writes sgr0 as it stands; the reset is that string expanded with no parameters.
    const std::string theirs = tput(term, "sgr0");
    ASSERT_FALSE(theirs.empty());
    const auto expanded = expand_parameterized(theirs, {});
    ASSERT_TRUE(expanded.has_value()) << expanded.error();
    EXPECT_EQ(**reset, remove_padding(*expanded));
  }
}

}  // namespace
}  // namespace checkrun
