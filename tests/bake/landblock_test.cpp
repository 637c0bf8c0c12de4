// parse_landblock_spec: single keys, rectangles, list files, and every failure chain.
#include "src/bin/scenery-bake/landblock.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace scenery {
namespace {

using Keys = std::vector<LandblockKey>;

/// The whole error: outermost message first, then the causes in order.
std::vector<std::string> chain(const BakeError& e) {
  // The range insert pairs iterators from two calls of causes(), so both calls must refer to the
  // same container; lists returned by value would make the pair invalid.
  std::vector<std::string> out{e.message()};
  out.insert(out.end(), e.causes().begin(), e.causes().end());
  return out;
}

// One row of the spec table. `error` defaults to empty so that rows with keys can leave it out; a
// failing row lists the whole chain, with one element when the error has no cause.
struct SpecCase {
  std::string_view spec;
  std::optional<Keys> want;          ///< the keys, or nothing for a failure
  std::vector<std::string> error{};  ///< the failure chain, outermost first
};

// These strings stand before the tables that copy them because objects in one file are initialized
// from top to bottom. Below the tables, they would be copied before they were constructed.
const std::string INVALID = "invalid digit found in string";
const std::string EMPTY = "cannot parse integer from empty string";

// Single keys and rectangles: no file involved.
const SpecCase SPEC_CASES[] = {
    {"0xA9B4", Keys{0xA9B4}},
    {"  a9b4\t", Keys{0xA9B4}},
    {"\xE2\x80\x83"
     "0XA9B4"
     "\xE3\x80\x80",
     Keys{0xA9B4}},
    {"0", Keys{0}},
    {"FFFF", Keys{0xFFFF}},
    {"0x0x0000ffff", Keys{0xFFFF}},
    {"0x10000", std::nullopt, {"landblock id `0x10000` is wider than 16 bits"}},
    {"0X13000000", std::nullopt, {"landblock id `0X13000000` is wider than 16 bits"}},
    {" 0X13000000 ", std::nullopt, {"landblock id `0X13000000` is wider than 16 bits"}},
    {"FFFFFFFF", std::nullopt, {"landblock id `FFFFFFFF` is wider than 16 bits"}},
    {"100000000",
     std::nullopt,
     {"parse hex u32 `100000000`", "number too large to fit in target type"}},
    {"", std::nullopt, {"parse hex u32 ``", EMPTY}},
    {" \t ", std::nullopt, {"parse hex u32 ``", EMPTY}},
    {"0xGG", std::nullopt, {"parse hex u32 `0xGG`", INVALID}},
    {"0xA9B4,0xA9B5", std::nullopt, {"parse hex u32 `0xA9B4,0xA9B5`", INVALID}},
    {"0x10..0x10", Keys{0x10}},
    {"0xA9B4..0xA9B4", Keys{0xA9B4}},
    {"0x0100..0x0302",
     Keys{0x0100, 0x0101, 0x0102, 0x0200, 0x0201, 0x0202, 0x0300, 0x0301, 0x0302}},
    {" 0x0100 .. 0x0101 ", Keys{0x0100, 0x0101}},
    {"0x0100\t..\xC2\xA0"
     "0x0101",
     Keys{0x0100, 0x0101}},
    {"0xFFFE..0xFFFF", Keys{0xFFFE, 0xFFFF}},
    {"0xA3BA..0xAFAE",
     std::nullopt,
     {"--landblocks rectangle: hi=(0xAF,0xAE) must dominate lo=(0xA3,0xBA)"}},
    {"0x0001..0x0100",
     std::nullopt,
     {"--landblocks rectangle: hi=(0x1,0x0) must dominate lo=(0x0,0x1)"}},
    {"0xAFBA..0xA3AE", std::nullopt, {"--landblocks range high `0xA3AE` is below low `0xAFBA`"}},
    {"5..0", std::nullopt, {"--landblocks range high `0x0` is below low `0x5`"}},
    {"0x10..0x10000", std::nullopt, {"range bound `0x10000` is wider than 16 bits"}},
    {"0x10000..0x10000", std::nullopt, {"range bound `0x10000` is wider than 16 bits"}},
    {"0x10001..0x20000", std::nullopt, {"range bound `0x10001` is wider than 16 bits"}},
    {"0x20000..0x10001",
     std::nullopt,
     {"--landblocks range high `0x10001` is below low `0x20000`"}},
    {"0..FFFFFFFF", std::nullopt, {"range bound `0xFFFFFFFF` is wider than 16 bits"}},
    {"..0x10", std::nullopt, {"parse hex u32 ``", EMPTY}},
    {"0x10..", std::nullopt, {"parse hex u32 ``", EMPTY}},
    {"..", std::nullopt, {"parse hex u32 ``", EMPTY}},
    {"1..2..3", std::nullopt, {"parse hex u32 `2..3`", INVALID}},
    {"1...3", std::nullopt, {"parse hex u32 `.3`", INVALID}},
    {"zz..0x10", std::nullopt, {"parse hex u32 `zz`", INVALID}},
    {"0x10..zz", std::nullopt, {"parse hex u32 `zz`", INVALID}},
    {"zz..yy", std::nullopt, {"parse hex u32 `zz`", INVALID}},
    {"0x10..100000000",
     std::nullopt,
     {"parse hex u32 `100000000`", "number too large to fit in target type"}},
};

// Every row gives its keys in order, or exactly its failure chain.
TEST(ParseLandblockSpec, MatchesTable) {
  for (const SpecCase& c : SPEC_CASES) {
    SCOPED_TRACE(std::string{c.spec});
    auto got = parse_landblock_spec(c.spec);
    // Whether there is a result is settled before either side is read. The extra text prints an
    // unexpected error's full chain, and is empty when keys came back where a failure was wanted.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "" : got.error().debug_form());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    } else {
      // Comparing whole chains also pins which check reports first. `zz..yy` names the low bound,
      // `0x20000..0x10001` is called reversed although both bounds are too wide, and
      // `0xAFBA..0xA3AE` is called reversed although its low byte is also smaller.
      EXPECT_EQ(chain(got.error()), c.error);
    }
  }
}

// The 13 x 13 rectangle is x-major ascending with a run of 13 keys per column.
TEST(ParseLandblockSpec, RectangleIsXMajor) {
  // The high byte runs from 0xA3 to 0xAF and the low byte from 0xAE to 0xBA, 13 values each, so 13
  // * 13 = 169 keys.
  auto got = parse_landblock_spec("0xA3AE..0xAFBA");
  ASSERT_TRUE(got.has_value());
  const Keys& keys = *got;
  ASSERT_EQ(keys.size(), 169u);
  EXPECT_EQ(keys.front(), 0xA3AE);
  // The low byte moves fastest: index 12 ends the first column at 0xA3BA, and index 13 starts the
  // next at 0xA4AE. It does not run on to 0xA3BB, as counting from the low to the high key would.
  EXPECT_EQ(keys[1], 0xA3AF);
  EXPECT_EQ(keys[12], 0xA3BA);
  EXPECT_EQ(keys[13], 0xA4AE);
  EXPECT_EQ(keys.back(), 0xAFBA);
  // An inner key, away from all edges: (0xA9 - 0xA3) * 13 + (0xB4 - 0xAE) = 84, the middle of the
  // 169 positions.
  EXPECT_NE(std::find(keys.begin(), keys.end(), 0xA9B4), keys.end());
  // Column order and numeric order agree because the column is the high byte of the key.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // Growth by doubling would leave room for 256 keys here, so an equal capacity shows that the
  // size was worked out beforehand.
  EXPECT_EQ(keys.capacity(), keys.size());  // one allocation of the exact size
}

// The full range yields every key once, in ascending order, in one exact allocation.
TEST(ParseLandblockSpec, FullRangeYieldsAllKeys) {
  // Both bytes reach 0xFF here, the case where a loop counter as narrow as its bound would wrap to
  // 0 and never end.
  auto got = parse_landblock_spec("0x0000..0xFFFF");
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 65536u);
  EXPECT_EQ(got->capacity(), 65536u);
  for (std::size_t i = 0; i < got->size(); ++i) {
    // With no gaps and no repeats, each key equals its own index. The loop stops at the first
    // difference, since one missing key would shift all later ones and report thousands of
    // failures.
    if ((*got)[i] != i) {
      ADD_FAILURE() << "key " << i << " is " << (*got)[i];
      break;
    }
  }
}

// A column or a row alone is a valid degenerate rectangle.
TEST(ParseLandblockSpec, RectangleOfOneRowOrColumn) {
  // The high byte stays 0x12 while the low byte takes all 256 values. Equal high bytes must pass
  // the check that the high corner dominates the low one.
  auto column = parse_landblock_spec("0x1200..0x12FF");
  ASSERT_TRUE(column.has_value());
  EXPECT_EQ(column->size(), 256u);
  EXPECT_EQ(column->back(), 0x12FF);
  auto row = parse_landblock_spec("0x0034..0xFF34");
  ASSERT_TRUE(row.has_value());
  ASSERT_EQ(row->size(), 256u);
  // With the low byte fixed at 0x34, the step between neighbours is 0x100, so the second key is
  // 0x0134 and not 0x0035.
  EXPECT_EQ((*row)[1], 0x0134);
  EXPECT_EQ(row->back(), 0xFF34);
}

/// A directory of its own for each list-file test, removed afterwards.
class ListFile : public testing::Test {
 protected:
  /// Writes `bytes` to a file of the directory and returns its path.
  std::string write(std::string_view name, std::string_view bytes) {
    testsupport::write_file(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  // Keep tmp_ above dir_: members are initialized in declaration order, and dir_ is bound by a
  // call on tmp_.
  testsupport::TempDir tmp_;
  const std::filesystem::path& dir_ = tmp_.path();
};

// One list file and its outcome. `name` is also the file name, and all rows share one directory,
// so names must be distinct and hold no slash.
struct ListCase {
  std::string_view name;
  std::string_view contents;
  std::optional<Keys> want;          ///< the keys, or nothing for a failure
  // The directory is known only at run time, so the table cannot spell out the path; with_path()
  // fills it in.
  std::vector<std::string> error{};  ///< with "{path}" standing for the path after "@"
};

const ListCase LIST_CASES[] = {
    {"empty", "", Keys{}},
    {"only-newline", "\n", Keys{}},
    {"blank-and-comments", "\n# a comment\n   \n\t# indented comment\r\n\r\n#0x1234\n", Keys{}},
    {"one", "0xA9B4\n", Keys{0xA9B4}},
    {"no-final-newline", "0xA9B4\n0xA9B5", Keys{0xA9B4, 0xA9B5}},
    {"crlf", "0xA9B4\r\n a9b5 \r\n", Keys{0xA9B4, 0xA9B5}},
    {"crlf-no-final", "1\r\n2\r\n3", Keys{1, 2, 3}},
    {"keeps-order", "0x0300\n0x0100\n0x0200\n", Keys{0x0300, 0x0100, 0x0200}},
    {"duplicates", "0xA9B4\n0xA9B4\n", Keys{0xA9B4, 0xA9B4}},
    {"unicode-space",
     "\xC2\xA0"
     "0x10"
     "\xE3\x80\x80\n\xE2\x80\xA8#c\n",
     Keys{0x10}},
    {"prefix-forms", "0x0x10\n+20\n0X30\n", Keys{0x10, 0x20, 0x30}},
    {"non-ascii-comment", "# caf\xC3\xA9 \xE2\x80\x94 ok\n0x1\n", Keys{0x1}},
    {"dots-in-line",
     "1..2\n",
     std::nullopt,
     {"landblock list `{path}` line 1", "parse hex u32 `1..2`", INVALID}},
    {"spec-example",
     "0xA9B4\n\n# comment\n  a9b5  \r\nzz\n0xA9B6\n",
     std::nullopt,
     {"landblock list `{path}` line 5", "parse hex u32 `zz`", INVALID}},
    {"comment-after-key",
     "0x10 # ten\n",
     std::nullopt,
     {"landblock list `{path}` line 1", "parse hex u32 `0x10 # ten`", INVALID}},
    {"bom",
     "\xEF\xBB\xBF"
     "0xA9B4\n",
     std::nullopt,
     {"landblock list `{path}` line 1",
      "parse hex u32 `\xEF\xBB\xBF"
      "0xA9B4`",
      INVALID}},
    {"too-large",
     "0x10\n\n100000000\n",
     std::nullopt,
     {"landblock list `{path}` line 3", "parse hex u32 `100000000`",
      "number too large to fit in target type"}},
    {"bare-prefix",
     "0x\n",
     std::nullopt,
     {"landblock list `{path}` line 1", "parse hex u32 `0x`", EMPTY}},
    {"lone-cr-line", "1\n\r\r\n2\n", Keys{1, 2}},
    {"wide",
     "0x10\n\t0x12345 \n",
     std::nullopt,
     {"landblock id `0x12345` is wider than 16 bits \xE2\x80\x94 expected packed key"}},
    {"first-failure-wins",
     "0x12345\nzz\n",
     std::nullopt,
     {"landblock id `0x12345` is wider than 16 bits \xE2\x80\x94 expected packed key"}},
    {"invalid-utf8-in-comment",
     "0x10\n# \xFF\n",
     std::nullopt,
     {"read landblock list `{path}`", "stream did not contain valid UTF-8"}},
    {"invalid-utf8-before-bad-line",
     "zz\n\xC0\xAF\n",
     std::nullopt,
     {"read landblock list `{path}`", "stream did not contain valid UTF-8"}},
    {"truncated-utf8",
     "0x10\n\xE2\x80",
     std::nullopt,
     {"read landblock list `{path}`", "stream did not contain valid UTF-8"}},
    {"surrogate",
     "\xED\xA0\x80\n",
     std::nullopt,
     {"read landblock list `{path}`", "stream did not contain valid UTF-8"}},
};

std::vector<std::string> with_path(const std::vector<std::string>& lines, const std::string& path) {
  std::vector<std::string> out;
  // Each line is taken by value because it is edited in place, while the table row stays as it
  // was.
  for (std::string line : lines) {
    // Replaces the first marker of a line; 6 is the length of "{path}". Lines without the marker,
    // such as the causes, pass through unchanged.
    if (auto at = line.find("{path}"); at != std::string::npos) line.replace(at, 6, path);
    out.push_back(line);
  }
  return out;
}

// Every list file gives its keys in file order, or exactly its failure chain.
TEST_F(ListFile, MatchesTable) {
  for (const ListCase& c : LIST_CASES) {
    SCOPED_TRACE(std::string{c.name});
    // The file has to exist before the spec is parsed, and its path is kept to complete the
    // expected messages.
    const std::string path = write(c.name, c.contents);
    auto got = parse_landblock_spec("@" + path);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "" : got.error().debug_form());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(chain(got.error()), with_path(c.error, path));
    }
  }
}

// The spec is trimmed before the "@", the path after it is taken exactly, ".." included.
TEST_F(ListFile, PathIsTakenAsWritten) {
  // The ".." in the name would split the spec into two range bounds if ranges were looked for
  // before the "@".
  const std::string path = write("a..b", "0x7\n");
  // White space on both outer ends goes, here a space and a tab in front and a no-break space
  // behind.
  auto got = parse_landblock_spec(" \t@" + path + "\xC2\xA0");
  ASSERT_TRUE(got.has_value()) << got.error().debug_form();
  EXPECT_EQ(*got, Keys{0x7});
}

// A path beginning with a space opens a file whose name begins with a space.
TEST_F(ListFile, PathMayBeginWithSpace) {
  write(" spaced.txt", "0x8\n");
  // The space must come directly after the "@", which an absolute path cannot offer, so the test
  // uses a relative name and changes the working directory.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  auto got = parse_landblock_spec("@ spaced.txt");
  // The same name without its space must not be found, which shows that the space was part of the
  // name and not skipped.
  auto missing = parse_landblock_spec("@spaced.txt");
  // Restored before the assertions: a failing ASSERT returns at once and would leave the process
  // inside a directory that is about to be removed.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(got.has_value()) << got.error().debug_form();
  EXPECT_EQ(*got, Keys{0x8});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(chain(missing.error()),
            (std::vector<std::string>{"read landblock list `spaced.txt`",
                                      "No such file or directory (os error 2)"}));
}

// A missing file, an empty path and a directory fail with the system's text and number.
TEST_F(ListFile, ReadFailuresCarryOsError) {
  const std::string missing = (dir_ / "missing.txt").string();
  struct Case {
    std::string spec;
    std::vector<std::string> error;
  };
  // Built inside the test because the texts need the run-time directory. The last row creates its
  // file while the array is initialized, then uses that file as if it were a directory, which
  // gives error 20; below a missing parent the error is 2. The row "  @  " trims to "@" and so has
  // an empty path.
  const Case cases[] = {
      {"@" + missing,
       {"read landblock list `" + missing + "`", "No such file or directory (os error 2)"}},
      {"@", {"read landblock list ``", "No such file or directory (os error 2)"}},
      {"  @  ", {"read landblock list ``", "No such file or directory (os error 2)"}},
      {"@" + dir_.string(),
       {"read landblock list `" + dir_.string() + "`", "Is a directory (os error 21)"}},
      {"@" + missing + "/x",
       {"read landblock list `" + missing + "/x`", "No such file or directory (os error 2)"}},
      {"@" + write("file", "1\n") + "/x",
       {"read landblock list `" + (dir_ / "file").string() + "/x`",
        "Not a directory (os error 20)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    auto got = parse_landblock_spec(c.spec);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(chain(got.error()), c.error);
  }
}

// A path holding a NUL byte is refused rather than cut short at the NUL.
TEST_F(ListFile, PathWithNulIsRefused) {
  // The file exists under the part before the NUL, so a path cut short there would open it and
  // return the key 0x1 instead of failing.
  const std::string path = write("nul", "0x1\n");
  // The NUL is added as a string of length one, because a literal "\0tail" would be read as a C
  // string and append nothing.
  const std::string spec = "@" + path + std::string(1, '\0') + "tail";
  auto got = parse_landblock_spec(spec);
  ASSERT_FALSE(got.has_value());
  // The message must quote the path in full, with the NUL and the tail; substr(1) drops only the
  // "@".
  EXPECT_EQ(chain(got.error()),
            (std::vector<std::string>{"read landblock list `" + spec.substr(1) + "`",
                                      "file name contained an unexpected NUL byte"}));
}

// A large file is read whole; keys keep file order.
TEST_F(ListFile, ReadsLargeFileWhole) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string contents;
  Keys want;
  // 65536 lines of six characters plus one or two for the ending make 491520 bytes, so a reader
  // that stops after one small buffer loses keys.
  for (std::uint32_t i = 0; i < 65536; ++i) {
    const auto key = static_cast<LandblockKey>(65535 - i);  // descending: file order is kept
    want.push_back(key);
    contents += "0x";
    // Shifts of 12, 8, 4 and 0 write four digits, leading zeros included: key 0x00FF becomes
    // 0x00FF and not 0xFF. The shift is signed so that the loop can end at -4.
    for (int shift = 12; shift >= 0; shift -= 4) contents += DIGITS[(key >> shift) & 0xF];
    // Alternates both line endings within one file, so the ending has to be handled line by line
    // and not once for the file.
    contents += i % 2 == 0 ? "\n" : "\r\n";
  }
  auto got = parse_landblock_spec("@" + write("large", contents));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, want);
}

}  // namespace
}  // namespace scenery
