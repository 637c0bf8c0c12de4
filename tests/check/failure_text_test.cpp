// Failure texts as a program leaves them: layout, note, backtraces, capture, terminate, exit.
#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runner/check/backtrace.hpp"
#include "runner/check/failure.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace {

using testsupport::ChildResult;
using testsupport::without_thread_ids;

constexpr std::string_view NOTE =
    "note: run with `SCENERY_BACKTRACE=1` environment variable to display a backtrace\n";

ChildResult run_driver(const std::string& scenario, std::optional<std::string> backtrace) {
  testsupport::ChildSpec spec;
  spec.path = FAILURE_DRIVER_PATH;
  spec.args = {spec.path, scenario};
  spec.env = testsupport::environment_with({{"SCENERY_BACKTRACE", std::move(backtrace)}});
  return testsupport::run_child(spec);
}

std::string header(std::string_view thread, std::string_view position) {
  return "\nthread '" + std::string(thread) +
         "' (TID) failed at apps/driver/src/lib:" + std::string(position) + ":\n";
}

struct GoldenCase {
  std::string scenario;
  std::string out;
};

// Every kind of step, with the backtrace setting off: header, message, then the note (the
// first failure of each process).
TEST(FailureText, GoldenTextsWithBacktracesOff) {
  const std::string n(NOTE);
  const std::vector<GoldenCase> cases = {
      {"condition", header("tests::condition", "12:5") + "assertion failed: 1 + 1 == 3\n" + n},
      {"equality", header("tests::equality", "20:9") +
                       "assertion `left == right` failed\n  left: [1, -2]\n right: [1, 2]\n" + n},
      {"optional", header("tests::optional", "30:17") +
                       "took the value of an optional that holds no value\n" + n},
      {"result", header("tests::result", "40:33") +
                     "took the value of a result that holds an error: \"bad\\tinput\"\n" + n},
      // Over 512 bytes with its header: written piece by piece, still whole and in order.
      {"long",
       header("tests::long", "50:9") + "assertion failed: " + std::string(600, 'x') + "\n" + n},
      // Only the first failure of a process carries the note.
      {"two-in-turn", header("tests::first", "70:9") + "assertion failed: one\n" + n +
                          header("tests::second", "71:9") + "assertion failed: two\n"},
      // A thread the check starts prints, and fails, into the check's buffer.
      {"thread-in-check", "before\nfrom the child\n" + header("<unnamed>", "80:13") +
                              "assertion failed: child_ok\n" + n + "after\n"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    for (const std::optional<std::string>& setting :
         {std::optional<std::string>{}, std::optional<std::string>{"0"}}) {
      SCOPED_TRACE(setting ? "SCENERY_BACKTRACE=0" : "SCENERY_BACKTRACE unset");
      const ChildResult r = run_driver(c.scenario, setting);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(without_thread_ids(r.out), c.out);
    }
  }
}

// Two checks failing at the same moment: both texts whole, exactly one carries the note.
TEST(FailureText, NoteOnlyOnceWhenTwoChecksFailTogether) {
  for (int round = 0; round < 5; ++round) {
    const ChildResult r = run_driver("two-at-once", std::nullopt);
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    const std::string out = without_thread_ids(r.out);
    const std::size_t split = out.find("--\n");
    ASSERT_NE(split, std::string::npos);
    const std::string first = out.substr(0, split);
    const std::string second = out.substr(split + 3);
    const std::string body = "assertion failed: together\n";
    const std::string first_bare = header("tests::first", "60:9") + body;
    const std::string second_bare = header("tests::second", "60:9") + body;
    const bool first_has_note = first == first_bare + std::string(NOTE) && second == second_bare;
    const bool second_has_note = second == second_bare + std::string(NOTE) && first == first_bare;
    EXPECT_TRUE(first_has_note != second_has_note) << out;
  }
}

// Any value but unset, "0" and "full" asks for the short backtrace: the failing function is
// named, the runner's and the failure machinery's frames are not, and there is no note.
TEST(FailureText, ShortBacktrace) {
  for (const char* setting : {"1", "", "yes", "FULL"}) {
    SCOPED_TRACE(setting);
    const ChildResult r = run_driver("condition", std::string(setting));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    const std::string out = without_thread_ids(r.out);
    const std::string head =
        header("tests::condition", "12:5") + "assertion failed: 1 + 1 == 3\nstack backtrace:\n";
    ASSERT_EQ(out.substr(0, head.size()), head);
    const std::string first_frame = "  0: driver::failing_step()\n";
    EXPECT_EQ(out.substr(head.size(), first_frame.size()), first_frame);
    EXPECT_EQ(out.find("checkrun::"), std::string::npos);
    EXPECT_EQ(out.find("note:"), std::string::npos);
  }
}

// "full" shows every frame with its module, the failure machinery included.
TEST(FailureText, FullBacktrace) {
  const ChildResult r = run_driver("condition", "full");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  const std::string out = without_thread_ids(r.out);
  const std::string head =
      header("tests::condition", "12:5") + "assertion failed: 1 + 1 == 3\nstack backtrace:\n  0: ";
  ASSERT_EQ(out.substr(0, head.size()), head);
  EXPECT_NE(out.find(": checkrun::write_failure_text("), std::string::npos);
  EXPECT_NE(out.find(": checkrun::detail::fail_check("), std::string::npos);
  EXPECT_NE(out.find(": driver::failing_step() [" + std::string(FAILURE_DRIVER_PATH) + "+0x"),
            std::string::npos);
  EXPECT_EQ(out.find("note:"), std::string::npos);
}

// Without a capture target the text goes to standard error; names: set, "<unnamed>", "main".
TEST(FailureText, UncapturedGoesToStandardError) {
  const ChildResult r = run_driver("uncaptured", std::nullopt);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(without_thread_ids(r.err),
            header("tests::uncaptured", "90:9") + "assertion failed: seen on stderr\n" +
                std::string(NOTE) + header("<unnamed>", "91:9") + "assertion failed: no name\n" +
                header("main", "92:9") + "assertion failed: on main\n");
}

// What printing reaches the buffer: the three standard streams and print/eprint, not a
// direct descriptor write (which lands on standard output at once).
TEST(FailureText, PrintedOutputIsCaptured) {
  const ChildResult r = run_driver("print", std::nullopt);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "direct\ncout 1\ncerr 2\nclog 3\nprint\neprint\n");
  EXPECT_EQ(r.err, "");
}

// std::terminate in a captured check: captured bytes to stdout, then the text to stderr, abort.
TEST(FailureText, TerminateInCapturedCheck) {
  struct Case {
    std::string scenario;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"terminate-exception",
       "std::terminate was called with an uncaught exception of type `std::runtime_error`: "
       "the bake cache is gone"},
      {"terminate-plain", "std::terminate was called without an active exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const ChildResult r = run_driver(c.scenario, std::nullopt);
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.out, "printed before the end\n");
    const std::string err = testsupport::normalise(
        r.err, {.times = false, .thread_ids = true, .positions_after = "runner/check/failure.cpp"});
    EXPECT_EQ(err, "\nthread 'tests::terminating' (TID) failed at runner/check/failure.cpp:L:C:\n" +
                       c.message + "\n" + std::string(NOTE));
  }
}

// The runner's own failure: text on standard error, status 101, nothing on standard output.
TEST(FailureText, FailMainExitsWith101) {
  const ChildResult r = run_driver("fail-main", std::nullopt);
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(without_thread_ids(r.err),
            header("main", "99:1") + "the runner cannot go on\n" + std::string(NOTE));
}

TEST(ThreadName, UnnamedSetAndKernelShortened) {
  std::thread([] {
    EXPECT_EQ(checkrun::current_thread_name(), "<unnamed>");
    checkrun::set_current_thread_name("demo::echo_read_word32_rejects_decimal");
    EXPECT_EQ(checkrun::current_thread_name(), "demo::echo_read_word32_rejects_decimal");
    char kernel[32] = {};
    ASSERT_EQ(pthread_getname_np(pthread_self(), kernel, sizeof kernel), 0);
    EXPECT_STREQ(kernel, "demo::echo_read");
    // A character is never cut in half: "tests::abcdefg" + "é" would end mid-character.
    checkrun::set_current_thread_name("tests::abcdefg\xC3\xA9z");
    ASSERT_EQ(pthread_getname_np(pthread_self(), kernel, sizeof kernel), 0);
    EXPECT_STREQ(kernel, "tests::abcdefg");
  }).join();
}

TEST(BacktraceStyle, FromSettingValue) {
  using checkrun::BacktraceStyle;
  struct Case {
    const char* value;
    BacktraceStyle want;
  };
  const Case cases[] = {{nullptr, BacktraceStyle::Off}, {"0", BacktraceStyle::Off},
                        {"full", BacktraceStyle::Full}, {"", BacktraceStyle::Short},
                        {"1", BacktraceStyle::Short},   {"00", BacktraceStyle::Short},
                        {"Full", BacktraceStyle::Short}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(checkrun::backtrace_style_from(c.value), c.want);
  }
}

// The short style drops the failure machinery above the failing code, stops before the
// runner's frames below it (also those of its function templates, named after their return
// type), and ends at main. A known source line follows its frame in both layouts.
TEST(BacktraceLayout, ShortFramesAndBothLayouts) {
  using checkrun::BacktraceFrame;
  const std::vector<BacktraceFrame> worker = {
      {0x10, "checkrun::capture_backtrace()", "/bin/p", 0x10, "", 0},
      {0x20, "checkrun::detail::fail_check(checkrun::SourcePos const&)", "/bin/p", 0x20, "f.cpp",
       7},
      {0x28, "void checkrun::check_eq<int, int>(int const&, int const&)", "/bin/p", 0x28, "", 0},
      {0x30, "app::demo::echo_read_word32_rejects_decimal()", "/bin/p", 0x30, "/src/c.cpp", 12},
      {0x40, "", "/bin/p", 0x40, "", 0},
      {0x50, "checkrun::run_one_check()", "/bin/p", 0x50, "", 0},
      {0x60, "start_thread", "/lib/libc.so.6", 0x60, "", 0},
  };
  const std::vector<BacktraceFrame> shown = checkrun::short_frames(worker);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(checkrun::format_backtrace(shown, checkrun::BacktraceStyle::Short),
            "stack backtrace:\n"
            "  0: app::demo::echo_read_word32_rejects_decimal()\n"
            "      at /src/c.cpp:12\n"
            "  1: <unknown> [/bin/p+0x40]\n");
  EXPECT_EQ(checkrun::format_backtrace({worker[1], {0x7f, "", "", 0, "", 0}},
                                       checkrun::BacktraceStyle::Full),
            "stack backtrace:\n"
            "  0: checkrun::detail::fail_check(checkrun::SourcePos const&) [/bin/p+0x20]\n"
            "      at f.cpp:7\n"
            "  1: <unknown> [0x7f]\n");

  const std::vector<BacktraceFrame> on_main = {
      {0x10, "checkrun::detail::fail_check(checkrun::SourcePos const&)", "/bin/p", 0x10, "", 0},
      {0x20, "main", "/bin/p", 0x20, "", 0},
      {0x30, "__libc_start_call_main", "/lib/libc.so.6", 0x30, "", 0},
  };
  const std::vector<BacktraceFrame> main_shown = checkrun::short_frames(on_main);
  ASSERT_EQ(main_shown.size(), 1u);
  EXPECT_EQ(main_shown[0].name, "main");
}

}  // namespace
