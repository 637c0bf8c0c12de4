// Tests of the terminfo reader on files written by tic and on hand-built, broken files.
#include "runner/terminal/terminfo_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/terminal/capability_names.hpp"
#include "tests/terminal/terminal_test_support.hpp"

namespace checkrun {
namespace {

using terminal_test::compile_fixture;
using terminal_test::read_file;
using terminal_test::run_command;
using terminal_test::shell_quote;
using terminal_test::TempDir;
using terminal_test::write_file;

template <std::size_t N>
std::size_t position(std::span<const std::string_view, N> names, std::string_view name) {
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

/// A compiled file put together field by field; header fields can be overridden raw.
struct RawFile {
  std::uint16_t magic = TERMINFO_MAGIC_16BIT;
  std::string names = std::string("raw|raw test terminal\0", 22);
  std::string booleans;
  std::vector<std::uint32_t> numbers;  // written 16-bit or 32-bit by magic
  std::vector<std::uint16_t> offsets;
  std::string table;
  std::string trailing;
  std::optional<std::uint16_t> names_size, bool_count, number_count, string_count, table_size;

  void set_number(std::string_view name, std::uint32_t value) {
    const std::size_t i = position(number_capability_names(), name);
    if (numbers.size() <= i)
      numbers.resize(i + 1, magic == TERMINFO_MAGIC_16BIT ? 0xFFFF : 0xFFFFFFFF);
    numbers[i] = value;
  }
  void set_string(std::string_view name, std::string_view value) {
    set_offset(name, static_cast<std::uint16_t>(table.size()));
    table.append(value);
    table.push_back('\0');
  }
  void set_offset(std::string_view name, std::uint16_t offset) {
    const std::size_t i = position(string_capability_names(), name);
    if (offsets.size() <= i) offsets.resize(i + 1, 0xFFFF);
    offsets[i] = offset;
  }

  std::string bytes() const {
    std::string out;
    const auto put16 = [&out](std::uint32_t v) {
      out.push_back(static_cast<char>(v & 0xFF));
      out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(magic);
    put16(names_size.value_or(static_cast<std::uint16_t>(names.size())));
    put16(bool_count.value_or(static_cast<std::uint16_t>(booleans.size())));
    put16(number_count.value_or(static_cast<std::uint16_t>(numbers.size())));
    put16(string_count.value_or(static_cast<std::uint16_t>(offsets.size())));
    put16(table_size.value_or(static_cast<std::uint16_t>(table.size())));
    out += names;
    out += booleans;
    if (out.size() % 2 != 0) out.push_back('\0');
    for (const std::uint32_t n : numbers) {
      put16(n & 0xFFFF);
      if (magic == TERMINFO_MAGIC_32BIT) put16(n >> 16);
    }
    for (const std::uint16_t o : offsets) put16(o);
    out += table;
    out += trailing;
    return out;
  }
};

/// The file most cases start from: colours, both colour strings, a reset.
RawFile colour_file() {
  RawFile f;
  f.booleans = std::string("\0\1", 2);  // am
  f.set_number("cols", 80);
  f.set_number("colors", 8);
  f.set_string("sgr0", "\x1b[m");
  f.set_string("setaf", "\x1b[3%p1%dm");
  f.set_string("setab", "\x1b[4%p1%dm");
  return f;
}

TerminalEntry colour_entry() {
  TerminalEntry e;
  e.names = {"raw", "raw test terminal"};
  e.booleans = {"am"};
  e.numbers = {{"cols", 80}, {"colors", 8}};
  e.strings = {{"sgr0", "\x1b[m"}, {"setaf", "\x1b[3%p1%dm"}, {"setab", "\x1b[4%p1%dm"}};
  return e;
}

// Files written by tic: the reader recovers exactly what the source says, passing over the
// extended section of "tic -x" and reading the 32-bit numbers of the other magic.
TEST(ParseTerminfo, ReadsFilesWrittenByTic) {
  TempDir dir;
  ASSERT_EQ(compile_fixture("eight", dir.path(), "-x"), "");
  ASSERT_EQ(compile_fixture("direct", dir.path()), "");

  const std::string eight_bytes = read_file(dir.path() / "f/fixture-eight");
  ASSERT_EQ(eight_bytes.substr(0, 2), "\x1a\x01");
  const auto eight = parse_terminfo(eight_bytes);
  ASSERT_TRUE(eight.has_value()) << eight.error();
  TerminalEntry want;
  want.names = {"fixture-eight", "eight colour test terminal"};
  want.booleans = {"am"};
  want.numbers = {{"cols", 80}, {"colors", 8}};
  want.strings = {{"op", "\x1b[39;49m"},
                  {"setab", "\x1b[4%p1%dm"},
                  {"setaf", "\x1b[3%p1%dm"},
                  {"sgr0", "\x1b[0m$<2>"}};
  EXPECT_EQ(*eight, want);

  const std::string direct_bytes = read_file(dir.path() / "f/fixture-direct");
  ASSERT_EQ(direct_bytes.substr(0, 2), "\x1e\x02");
  const auto direct = parse_terminfo(direct_bytes);
  ASSERT_TRUE(direct.has_value()) << direct.error();
  // tic writes absent 32-bit numbers (lines, it, ...) as 0xFFFFFFFF; none may appear.
  const std::map<std::string, std::uint32_t> numbers = {
      {"cols", 80}, {"colors", 0x1000000}, {"pairs", 0x10000}};
  EXPECT_EQ(direct->numbers, numbers);
  EXPECT_EQ(direct->strings.at("sgr0"), "\x1b[m");
}

// Every name in the three tables sits where tic puts that capability: an entry with every
// standard capability, each string holding its own name and each number its position.
TEST(ParseTerminfo, CapabilityTablesMatchTic) {
  TempDir dir;
  std::string source = "all-caps|every standard capability,\n";
  for (const std::string_view name : boolean_capability_names()) {
    source += "\t" + std::string(name) + ",\n";
  }
  for (std::size_t i = 0; i < NUMBER_CAPABILITY_COUNT; ++i) {
    source +=
        "\t" + std::string(number_capability_names()[i]) + "#" + std::to_string(100 + i) + ",\n";
  }
  for (const std::string_view name : string_capability_names()) {
    // tic turns the AIX box1 string into acsc; box1's place is checked on its own below.
    if (name != "box1") source += "\t" + std::string(name) + "=<" + std::string(name) + ">,\n";
  }
  write_file(dir.path() / "all.ti", source);
  // -a keeps the obsolete termcap capabilities ("OT" names) in the file.
  const auto compiled = run_command("tic -a -o " + shell_quote(dir.path().string()) + " " +
                                    shell_quote((dir.path() / "all.ti").string()) + " 2>&1");
  ASSERT_EQ(compiled.status, 0) << compiled.output;

  const auto entry = parse_terminfo(read_file(dir.path() / "a/all-caps"));
  ASSERT_TRUE(entry.has_value()) << entry.error();
  EXPECT_EQ(entry->booleans.size(), BOOLEAN_CAPABILITY_COUNT);
  for (const std::string_view name : boolean_capability_names()) {
    EXPECT_TRUE(entry->booleans.contains(std::string(name))) << name;
  }
  ASSERT_EQ(entry->numbers.size(), NUMBER_CAPABILITY_COUNT);
  for (std::size_t i = 0; i < NUMBER_CAPABILITY_COUNT; ++i) {
    EXPECT_EQ(entry->numbers.at(std::string(number_capability_names()[i])), 100 + i);
  }
  ASSERT_EQ(entry->strings.size(), STRING_CAPABILITY_COUNT - 1);
  for (const auto& [name, value] : entry->strings) EXPECT_EQ(value, "<" + name + ">");

  // The last string place, filled by hand, is what infocmp calls box1.
  RawFile last;
  last.names = std::string("boxed|last string place\0", 24);
  last.set_string("box1", "x");
  ASSERT_EQ(last.offsets.size(), STRING_CAPABILITY_COUNT);
  write_file(dir.path() / "b/boxed", last.bytes());
  const auto shown = run_command("infocmp -1 -A " + shell_quote(dir.path().string()) + " boxed");
  EXPECT_NE(shown.output.find("\tbox1=x,\n"), std::string::npos) << shown.output;
}

// The markers: booleans count only when 1; -1 in the number's own width is absent, other
// values are kept unsigned; string offset 0xFFFF is absent and 0xFFFE an empty string.
TEST(ParseTerminfo, ValueMarkers) {
  RawFile f;
  f.booleans = std::string("\1\0\2\xfe\1", 5);  // bw, am, xsb, xhp, xenl
  f.numbers = {80, 0xFFFF, 0xFFFE, 0};          // cols, it, lines, lm
  f.set_string("bel", "\a");
  f.set_offset("cr", 0xFFFE);
  f.set_offset("csr", 0xFFFF);
  const auto e = parse_terminfo(f.bytes());
  ASSERT_TRUE(e.has_value()) << e.error();
  EXPECT_EQ(e->booleans, (std::set<std::string>{"bw", "xenl"}));
  EXPECT_EQ(e->numbers,
            (std::map<std::string, std::uint32_t>{{"cols", 80}, {"lines", 0xFFFE}, {"lm", 0}}));
  EXPECT_EQ(e->strings, (std::map<std::string, std::string>{{"bel", "\a"}, {"cr", ""}}));

  RawFile wide;
  wide.magic = TERMINFO_MAGIC_32BIT;
  wide.numbers = {0x1000000, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFE};
  const auto w = parse_terminfo(wide.bytes());
  ASSERT_TRUE(w.has_value()) << w.error();
  EXPECT_EQ(w->numbers, (std::map<std::string, std::uint32_t>{
                            {"cols", 0x1000000}, {"lines", 0xFFFF}, {"lm", 0xFFFFFFFE}}));
}

// Layout: the pad byte before the numbers exists only after an odd count of bytes; header
// lengths of -1 count as 0; whatever follows the string table is ignored; the largest
// standard counts are accepted.
TEST(ParseTerminfo, LayoutDetails) {
  for (const std::size_t bools : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(bools);
    RawFile f = colour_file();
    f.booleans = std::string(bools, '\1');
    const auto e = parse_terminfo(f.bytes());
    ASSERT_TRUE(e.has_value()) << e.error();
    EXPECT_EQ(e->numbers.at("colors"), 8u);
    EXPECT_EQ(e->strings.at("setab"), "\x1b[4%p1%dm");
  }

  RawFile minus_one;
  minus_one.bool_count = minus_one.number_count = minus_one.string_count = minus_one.table_size =
      0xFFFF;
  const auto m = parse_terminfo(minus_one.bytes());
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->names, (std::vector<std::string>{"raw", "raw test terminal"}));

  RawFile trailing = colour_file();
  trailing.trailing = std::string("\x01\x02\xff\x00garbage", 11);
  const auto t = parse_terminfo(trailing.bytes());
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_EQ(*t, colour_entry());

  RawFile full;
  full.booleans = std::string(BOOLEAN_CAPABILITY_COUNT, '\1');
  full.numbers.assign(NUMBER_CAPABILITY_COUNT, 1);
  full.offsets.assign(STRING_CAPABILITY_COUNT, 0xFFFE);
  const auto f = parse_terminfo(full.bytes());
  ASSERT_TRUE(f.has_value()) << f.error();
  EXPECT_EQ(f->strings.size(), STRING_CAPABILITY_COUNT);

  RawFile single;
  single.names = std::string("solo\0", 5);
  const auto s = parse_terminfo(single.bytes());
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->names, std::vector<std::string>{"solo"});
}

struct RejectCase {
  const char* label;
  std::function<void(RawFile&)> change;
  const char* complaint;  ///< a word the error text must hold
};

// Each rejection rule, each from an otherwise good file.
TEST(ParseTerminfo, RejectsEachBrokenKind) {
  const RejectCase cases[] = {
      {"wrong magic", [](RawFile& f) { f.magic = 0x11B; }, "magic"},
      {"byte-swapped magic", [](RawFile& f) { f.magic = 0x1A01; }, "magic"},
      {"names size -2", [](RawFile& f) { f.names_size = 0xFFFE; }, "negative"},
      {"boolean count -2", [](RawFile& f) { f.bool_count = 0xFFFE; }, "negative"},
      {"number count -3", [](RawFile& f) { f.number_count = 0xFFFD; }, "negative"},
      {"string count -32768", [](RawFile& f) { f.string_count = 0x8000; }, "negative"},
      {"table size -2", [](RawFile& f) { f.table_size = 0xFFFE; }, "negative"},
      {"empty names", [](RawFile& f) { f.names.clear(); }, "empty names"},
      {"names size -1", [](RawFile& f) { f.names_size = 0xFFFF; }, "empty names"},
      {"names without NUL", [](RawFile& f) { f.names = "raw|raw test"; }, "NUL"},
      {"names not UTF-8", [](RawFile& f) { f.names = std::string("raw\xc3\0", 5); }, "UTF-8"},
      {"45 booleans", [](RawFile& f) { f.booleans.assign(45, '\0'); }, "booleans"},
      {"40 numbers", [](RawFile& f) { f.numbers.resize(40, 0xFFFF); }, "numbers"},
      {"415 strings", [](RawFile& f) { f.offsets.resize(415, 0xFFFF); }, "strings"},
      {"string past the table",
       [](RawFile& f) { f.set_offset("bel", static_cast<std::uint16_t>(f.table.size())); }, "NUL"},
      {"offset -3", [](RawFile& f) { f.set_offset("bel", 0xFFFD); }, "NUL"},
      {"last string without NUL", [](RawFile& f) { f.table.pop_back(); }, "NUL"},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.label);
    RawFile f = colour_file();
    c.change(f);
    const auto e = parse_terminfo(f.bytes());
    ASSERT_FALSE(e.has_value());
    EXPECT_NE(e.error().find(c.complaint), std::string::npos) << e.error();
  }
}

// A file cut anywhere before the end of its string table is rejected, in both variants.
TEST(ParseTerminfo, RejectsEveryTruncation) {
  for (const std::uint16_t magic : {TERMINFO_MAGIC_16BIT, TERMINFO_MAGIC_32BIT}) {
    RawFile f;
    f.magic = magic;
    f.booleans = std::string("\0\1", 2);
    f.set_number("colors", 8);
    f.set_string("setaf", "\x1b[3%p1%dm");
    const std::string bytes = f.bytes();
    ASSERT_TRUE(parse_terminfo(bytes).has_value());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_FALSE(parse_terminfo(bytes.substr(0, size)).has_value());
    }
  }
}

}  // namespace
}  // namespace checkrun
