// The terminfo search order, over temporary directories and a made-up environment.
#include "runner/terminal/terminfo_search.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/terminal/terminal_test_support.hpp"

namespace checkrun {
namespace {

namespace fs = std::filesystem;
using terminal_test::fake_environment;
using terminal_test::TempDir;
using terminal_test::write_file;

std::vector<fs::path> paths(std::initializer_list<const char*> items) {
  return std::vector<fs::path>(items.begin(), items.end());
}

struct DirsCase {
  const char* label;
  std::map<std::string, std::string> env;
  std::vector<fs::path> want;
};

// The candidate directories for each shape of the environment.
TEST(TerminfoDirectories, Order) {
  const DirsCase cases[] = {
      {"nothing set",
       {},
       paths({"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
              "/boot/system/data/terminfo"})},
      {"TERMINFO and HOME",
       {{"TERMINFO", "/ti"}, {"HOME", "/home/u"}},
       paths({"/ti", "/home/u/.terminfo", "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
              "/boot/system/data/terminfo"})},
      {"empty HOME is no home",
       {{"HOME", ""}},
       paths({"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
              "/boot/system/data/terminfo"})},
      {"TERMINFO_DIRS replaces HOME and the fixed directories",
       {{"TERMINFO", "/ti"}, {"HOME", "/home/u"}, {"TERMINFO_DIRS", "/a::/b"}},
       paths({"/ti", "/a", "/usr/share/terminfo", "/b"})},
      {"empty TERMINFO_DIRS is one empty element",
       {{"TERMINFO_DIRS", ""}},
       paths({"/usr/share/terminfo"})},
      {"empty elements at both ends",
       {{"TERMINFO_DIRS", ":/a:"}},
       paths({"/usr/share/terminfo", "/a", "/usr/share/terminfo"})},
  };
  for (const DirsCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(terminfo_directories(fake_environment(c.env)), c.want);
  }
}

// Within one directory the first-letter name wins; the hexadecimal one is found when it is the
// only one; an earlier directory wins over a later one whatever the form; directories that do
// not exist are passed over.
TEST(FindTerminfoFile, SearchOrder) {
  TempDir tmp;
  const fs::path one = tmp.path() / "one", two = tmp.path() / "two", missing = tmp.path() / "none";
  write_file(one / "78/xterm", "hex in one");
  write_file(two / "x/xterm", "letter in two");
  write_file(two / "78/xterm", "hex in two");
  write_file(two / "a/ansi", "letter");
  write_file(two / "61/ansi", "hex");
  const std::string dirs = missing.string() + ":" + one.string() + ":" + two.string();
  const auto env = fake_environment({{"TERMINFO_DIRS", dirs}});

  EXPECT_EQ(find_terminfo_file("xterm", env), one / "78/xterm");
  EXPECT_EQ(find_terminfo_file("ansi", env), two / "a/ansi");
  EXPECT_EQ(find_terminfo_file("vt100", env), std::nullopt);

  // TERMINFO comes before the list; HOME is not looked at while TERMINFO_DIRS is set.
  write_file(tmp.path() / "home/.terminfo/a/ansi", "home");
  write_file(tmp.path() / "own/61/ansi", "own");
  EXPECT_EQ(
      find_terminfo_file("ansi", fake_environment({{"TERMINFO", (tmp.path() / "own").string()},
                                                   {"TERMINFO_DIRS", dirs},
                                                   {"HOME", (tmp.path() / "home").string()}})),
      tmp.path() / "own/61/ansi");
  EXPECT_EQ(
      find_terminfo_file("ansi", fake_environment({{"TERMINFO_DIRS", dirs},
                                                   {"HOME", (tmp.path() / "home").string()}})),
      two / "a/ansi");
}

// HOME/.terminfo is searched first when no list is given.
TEST(FindTerminfoFile, HomeDirectory) {
  TempDir tmp;
  write_file(tmp.path() / ".terminfo/t/test-term-only-in-home", "x");
  EXPECT_EQ(find_terminfo_file("test-term-only-in-home",
                               fake_environment({{"HOME", tmp.path().string()}})),
            tmp.path() / ".terminfo/t/test-term-only-in-home");
}

// The first character may take several bytes; its directory names are the character itself
// and its code point in lower-case hexadecimal.
TEST(FindTerminfoFile, NonAsciiFirstCharacter) {
  TempDir tmp;
  const auto env = fake_environment({{"TERMINFO", tmp.path().string()}});
  write_file(tmp.path() / "e9/\xc3\xa9term", "hex");
  EXPECT_EQ(find_terminfo_file("\xc3\xa9term", env), tmp.path() / "e9/\xc3\xa9term");
  write_file(tmp.path() / "\xc3\xa9/\xc3\xa9term", "letter");
  EXPECT_EQ(find_terminfo_file("\xc3\xa9term", env), tmp.path() / "\xc3\xa9/\xc3\xa9term");
  write_file(tmp.path() / "1f600/\xf0\x9f\x98\x80", "emoji");
  EXPECT_EQ(find_terminfo_file("\xf0\x9f\x98\x80", env), tmp.path() / "1f600/\xf0\x9f\x98\x80");
}

// The first path that exists ends the search, even a directory where a file should be.
TEST(FindTerminfoFile, FirstExistingPathEndsSearch) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "one/x/xterm");
  write_file(tmp.path() / "two/x/xterm", "file");
  const auto env = fake_environment(
      {{"TERMINFO_DIRS", (tmp.path() / "one").string() + ":" + (tmp.path() / "two").string()}});
  EXPECT_EQ(find_terminfo_file("xterm", env), tmp.path() / "one/x/xterm");
}

// Names that could reach outside the database find nothing, though each would otherwise hit
// an existing path: "." and ".." the directories themselves, a "/" a file elsewhere.
TEST(FindTerminfoFile, UnsafeNamesFindNothing) {
  TempDir tmp;
  const fs::path db = tmp.path() / "db";
  write_file(db / "x/xterm", "entry");
  write_file(tmp.path() / "outside", "not a description");
  fs::create_directories(db / "2e");
  const auto env = fake_environment({{"TERMINFO", db.string()}});
  for (const char* term : {"", ".", "..", "x/../../outside", "../outside", "x/xterm", "/"}) {
    SCOPED_TRACE(term);
    EXPECT_FALSE(is_searchable_terminal_name(term));
    EXPECT_EQ(find_terminfo_file(term, env), std::nullopt);
  }
  for (const char* term : {"xterm", "...", ".x", "x.."}) {
    SCOPED_TRACE(term);
    EXPECT_TRUE(is_searchable_terminal_name(term));
  }
}

}  // namespace
}  // namespace checkrun
