// BakeError: the four ways of making one, context chains, debug form, backtrace setting.
#include "src/bin/scenery-bake/bake_error.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace scenery {
namespace {

// A message alone has no causes and shows as the message.
TEST(BakeError, FromMessageHasNoCauses) {
  const BakeError e = BakeError::from_message("rectangle is wrong");
  EXPECT_EQ(e.message(), "rectangle is wrong");
  EXPECT_TRUE(e.causes().empty());
}

// Wrapping puts the context outermost and the lower-level text as the one cause.
TEST(BakeError, WrapMakesOneCause) {
  const BakeError e = BakeError::wrap("parse hex u32 `0xGG`", "invalid digit found in string");
  EXPECT_EQ(e.message(), "parse hex u32 `0xGG`");
  EXPECT_EQ(e.causes(), std::vector<std::string>{"invalid digit found in string"});
}

// Context goes in front; everything already inside keeps its order.
TEST(BakeError, WithContextKeepsInnerChain) {
  BakeError e = BakeError::wrap("parse hex u32 `zz`", "invalid digit found in string")
                    .with_context("landblock list `blocks.txt` line 5")
                    .with_context("outer");
  EXPECT_EQ(e.message(), "outer");
  EXPECT_EQ(e.causes(),
            (std::vector<std::string>{"landblock list `blocks.txt` line 5", "parse hex u32 `zz`",
                                      "invalid digit found in string"}));
}

struct OsCase {
  int code;
  std::string_view text;
};

const OsCase OS_CASES[] = {
    {28, "No space left on device (os error 28)"}, {2, "No such file or directory (os error 2)"},
    {21, "Is a directory (os error 21)"},          {32, "Broken pipe (os error 32)"},
    {9, "Bad file descriptor (os error 9)"},
};

// An OS failure becomes its own text, with no context and no causes.
TEST(BakeError, FromOsErrorUsesSystemText) {
  for (const OsCase& c : OS_CASES) {
    SCOPED_TRACE(c.code);
    const BakeError e = BakeError::from_os_error(c.code);
    EXPECT_EQ(e.message(), c.text);
    EXPECT_TRUE(e.causes().empty());
    EXPECT_EQ(detail::os_error_text(c.code), c.text);
  }
}

struct DebugCase {
  std::string_view name;
  BakeError error;
  std::string_view want;
};

// The debug forms of chains without a backtrace (the test runs without the setting).
TEST(BakeError, DebugFormMatchesTable) {
  const DebugCase cases[] = {
      {"no cause", BakeError::from_message("range bound `0x10000` is wider than 16 bits"),
       "range bound `0x10000` is wider than 16 bits"},
      {"one cause", BakeError::wrap("parse hex u32 `0xGG`", "invalid digit found in string"),
       "parse hex u32 `0xGG`\n\nCaused by:\n    invalid digit found in string"},
      {"two causes",
       BakeError::wrap("parse hex u32 `zz`", "invalid digit found in string")
           .with_context("landblock list `blocks.txt` line 5"),
       "landblock list `blocks.txt` line 5\n\nCaused by:\n    0: parse hex u32 `zz`\n"
       "    1: invalid digit found in string"},
      {"one cause of several lines", BakeError::wrap("top", "first\nsecond\nthird"),
       "top\n\nCaused by:\n    first\n    second\n    third"},
      {"numbered causes of several lines",
       BakeError::wrap("middle", "a\nb").with_context("top\nline"),
       "top\nline\n\nCaused by:\n    0: middle\n    1: a\n       b"},
      {"empty cause lines", BakeError::wrap("top", "\n"), "top\n\nCaused by:\n    \n    "},
      {"empty message", BakeError::from_message(""), ""},
  };
  for (const DebugCase& c : cases) {
    SCOPED_TRACE(std::string{c.name});
    EXPECT_EQ(c.error.debug_form(), c.want);
    EXPECT_FALSE(c.error.backtrace().has_value());
  }
}

// Positions are right-aligned in five characters, so 10 and up take two of the spaces.
TEST(BakeError, DebugFormNumbersPastNine) {
  BakeError e = BakeError::wrap("c10", "c11");
  for (int i = 9; i >= 0; --i) e = std::move(e).with_context("c" + std::to_string(i));
  const std::string form = e.debug_form();
  EXPECT_TRUE(form.starts_with("c0\n\nCaused by:\n    0: c1\n")) << form;
  EXPECT_TRUE(form.ends_with("\n    9: c10\n   10: c11")) << form;
}

struct SettingCase {
  const char* error_setting;
  const char* general_setting;
  bool want;
};

const SettingCase SETTING_CASES[] = {
    {nullptr, nullptr, false}, {nullptr, "0", false}, {nullptr, "1", true}, {nullptr, "", true},
    {nullptr, "full", true},   {"0", nullptr, false}, {"0", "1", false},    {"1", nullptr, true},
    {"1", "0", true},          {"", nullptr, true},   {"", "0", true},      {"full", nullptr, true},
};

// The error setting decides when set; otherwise the general backtrace setting does.
TEST(ErrorBacktraceWanted, MatchesTable) {
  for (const SettingCase& c : SETTING_CASES) {
    SCOPED_TRACE(testing::Message() << (c.error_setting ? c.error_setting : "(unset)") << " / "
                                    << (c.general_setting ? c.general_setting : "(unset)"));
    EXPECT_EQ(detail::error_backtrace_wanted(c.error_setting, c.general_setting), c.want);
  }
}

// The environment tests need a process whose first error is still to come, so each runs its
// body in a fresh copy of this program ("threadsafe" death tests re-run only the one test).
class BacktraceSetting : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void set_settings(const char* error_setting, const char* general_setting) {
  if (error_setting)
    ::setenv("SCENERY_ERROR_BACKTRACE", error_setting, 1);
  else
    ::unsetenv("SCENERY_ERROR_BACKTRACE");
  if (general_setting)
    ::setenv("SCENERY_BACKTRACE", general_setting, 1);
  else
    ::unsetenv("SCENERY_BACKTRACE");
}

/// 0 when a fresh error records a backtrace, 1 when it does not.
[[noreturn]] void exit_with_recording(const char* error_setting, const char* general_setting) {
  set_settings(error_setting, general_setting);
  const BakeError e = BakeError::from_message("x");
  std::_Exit(e.backtrace().has_value() ? 0 : 1);
}

// Each pair of settings, read from the real environment at the first error.
TEST_F(BacktraceSetting, ReadFromEnvironment) {
  for (const SettingCase& c : SETTING_CASES) {
    SCOPED_TRACE(testing::Message() << (c.error_setting ? c.error_setting : "(unset)") << " / "
                                    << (c.general_setting ? c.general_setting : "(unset)"));
    EXPECT_EXIT(exit_with_recording(c.error_setting, c.general_setting),
                testing::ExitedWithCode(c.want ? 0 : 1), "");
  }
}

// The decision is taken at the first error and kept when the environment changes later.
TEST_F(BacktraceSetting, DecidedOnceAtFirstError) {
  EXPECT_EXIT(
      {
        set_settings("1", nullptr);
        const bool first = BakeError::from_message("x").backtrace().has_value();
        set_settings("0", "0");
        const bool second = BakeError::wrap("y", "z").backtrace().has_value();
        std::_Exit(first && second ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        set_settings("0", nullptr);
        const bool first = BakeError::from_message("x").backtrace().has_value();
        set_settings("1", "1");
        const bool second = BakeError::from_os_error(28).backtrace().has_value();
        std::_Exit(!first && !second ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

/// True for " *[0-9]+: .+", the layout of one frame.
bool is_frame_line(std::string_view line) {
  const std::size_t digits = line.find_first_not_of(' ');
  const std::size_t colon = line.find(": ");
  if (digits == std::string_view::npos || colon == std::string_view::npos || colon == digits)
    return false;
  for (std::size_t i = digits; i < colon; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  return line.size() > colon + 2;
}

/// Makes an error on flush, called from inside the standard library, whose frame has a
/// mangled name in the dynamic symbol table: the backtrace must show it demangled.
class ErrorOnSync : public std::streambuf {
 public:
  std::optional<BakeError> error;

 protected:
  int sync() override {
    error = BakeError::wrap("inner", "cause");
    return 0;
  }
};

bool backtrace_is_well_formed() {
  set_settings("1", nullptr);
  ErrorOnSync buf;
  std::ostream out(&buf);
  out.flush();
  if (!buf.error) return false;
  const BakeError e = std::move(*buf.error).with_context("outer");  // keeps the backtrace
  const std::optional<std::string> trace = e.backtrace();
  if (!trace || trace->empty()) return false;
  // One frame a line: a right-aligned index, a colon, a space, the frame.
  std::istringstream lines(*trace);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    if (!is_frame_line(line)) return false;
    ++count;
  }
  if (count < 2) return false;
  if (trace->find("std::ostream::flush()") == std::string::npos) return false;
  const std::string form = e.debug_form();
  const std::string head = "outer\n\nCaused by:\n    0: inner\n    1: cause\n\nStack backtrace:\n";
  return form.starts_with(head) && form.size() > head.size() && !std::isspace(form.back()) &&
         form.substr(head.size()) == trace->substr(0, trace->find_last_not_of(" \n") + 1);
}

// The backtrace lists frames one a line, demangled, and shows after the causes.
TEST_F(BacktraceSetting, BacktraceIsRenderedAndKept) {
  EXPECT_EXIT(std::_Exit(backtrace_is_well_formed() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace scenery
