// The texts of how checks ended, each byte as the reports show it.
#include "runner/check/outcome_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "runner/base/settings.hpp"

namespace checkrun {
namespace {

using std::chrono::milliseconds;

// Every text function, on the cases that tell its branches apart. The overflow note names the
// stack setting through the process's prefix, chosen here so that the bytes are known.
TEST(OutcomeText, EveryTextByteForByte) {
  // Kept as a string of its own, since the next statement replaces the prefix and the old value is
  // needed to put it back after the table is built.
  const std::string prefix_before = process_settings().prefix();
  // Must come before the table below: crash_message runs while the array is initialised, and its
  // two overflow rows expect OUTCOME_CHECK_MIN_STACK in the text.
  use_settings_prefix("OUTCOME");
  // Owns the characters that the views in twelve point to, so it has to outlive them and must not
  // grow once they are taken: a reallocation would leave them dangling.
  std::vector<std::string> many;
  // Twelve names, c::0 to c::11, go past the ten that not_run_note spells out. The first ten alone
  // are listed in full, while all twelve end in "c::9 and 2 more".
  for (int i = 0; i < 12; ++i) many.push_back("c::" + std::to_string(i));
  const std::vector<std::string_view> twelve(many.begin(), many.end());
  // The size rows turn on exact multiples. 2 * MIB reads "2 MiB", but MIB + 512 * 1024 is no whole
  // number of MiB and reads "1536 KiB". 70000 is 68 * 1024 + 368, so it stays in bytes.
  constexpr std::size_t MIB = 1024 * 1024;

  // Every call in the table runs here, during initialisation, and only the finished texts are
  // compared later. The numbers expected for SIGBUS (7) and SIGUSR1 (10) are those of Linux on
  // common processors; other systems number them differently. Interrupt times are cut to tenths,
  // not rounded: 1999 ms gives 1.9 s and 99 ms gives 0.0 s, while a negative time shows as 0.0 s.
  const struct {
    // Only a label for the failure output; nothing is looked up by it.
    const char* call;
    std::string text;
    // A view is enough here because each row gives a string literal, which lives as long as the
    // program.
    std::string_view expected;
  } cases[] = {
      {"signal_message SIGSEGV", signal_message(SIGSEGV),
       "received signal SIGSEGV (11, Segmentation fault)"},
      {"signal_message SIGBUS", signal_message(SIGBUS), "received signal SIGBUS (7, Bus error)"},
      {"signal_message SIGFPE", signal_message(SIGFPE),
       "received signal SIGFPE (8, Floating point exception)"},
      {"signal_message SIGILL", signal_message(SIGILL),
       "received signal SIGILL (4, Illegal instruction)"},
      {"signal_message SIGABRT", signal_message(SIGABRT), "received signal SIGABRT (6, Aborted)"},
      {"signal_message SIGTERM", signal_message(SIGTERM), "received signal 15"},

      {"size_text 2 MiB", size_text(2 * MIB), "2 MiB"},
      {"size_text 640 KiB", size_text(640 * 1024), "640 KiB"},
      {"size_text 1536 KiB", size_text(MIB + 512 * 1024), "1536 KiB"},
      {"size_text 1000", size_text(1000), "1000 bytes"},
      {"size_text 0", size_text(0), "0 bytes"},

      {"crash_message signal", crash_message(SIGSEGV, std::nullopt, std::nullopt),
       "received signal SIGSEGV (11, Segmentation fault)"},
      {"crash_message overflow", crash_message(SIGSEGV, std::nullopt, 2 * MIB),
       "received signal SIGSEGV (11, Segmentation fault): stack overflow (the check's stack is 2 "
       "MiB; OUTCOME_CHECK_MIN_STACK sets it)"},
      {"crash_message overflow bytes", crash_message(SIGBUS, std::nullopt, 70000),
       "received signal SIGBUS (7, Bus error): stack overflow (the check's stack is 70000 bytes; "
       "OUTCOME_CHECK_MIN_STACK sets it)"},
      {"crash_message exit", crash_message(0, 3, std::nullopt), "check called exit(3)"},
      {"crash_message exit 0", crash_message(0, 0, std::nullopt), "check called exit(0)"},
      {"crash_message _exit", crash_message(0, 0, std::nullopt, "_exit"), "check called _exit(0)"},
      {"crash_message quick_exit", crash_message(0, 7, std::nullopt, "quick_exit"),
       "check called quick_exit(7)"},
      {"crash_message execve", crash_message(0, std::nullopt, std::nullopt, "execve"),
       "check called execve"},

      {"interrupt_message SIGTERM", interrupt_message(SIGTERM, milliseconds(12'345)),
       "interrupted by SIGTERM (15) after 12.3 s"},
      {"interrupt_message SIGINT 0", interrupt_message(SIGINT, milliseconds(0)),
       "interrupted by SIGINT (2) after 0.0 s"},
      {"interrupt_message SIGHUP 99 ms", interrupt_message(SIGHUP, milliseconds(99)),
       "interrupted by SIGHUP (1) after 0.0 s"},
      {"interrupt_message 100 ms", interrupt_message(SIGTERM, milliseconds(100)),
       "interrupted by SIGTERM (15) after 0.1 s"},
      {"interrupt_message 2 h", interrupt_message(SIGINT, std::chrono::hours(2)),
       "interrupted by SIGINT (2) after 7200.0 s"},
      {"interrupt_message negative", interrupt_message(SIGTERM, milliseconds(-5)),
       "interrupted by SIGTERM (15) after 0.0 s"},
      {"interrupt_message SIGUSR1", interrupt_message(SIGUSR1, milliseconds(1'999)),
       "interrupted by signal 10 after 1.9 s"},

      {"not_run_note none", not_run_note({}), ""},
      {"not_run_note one", not_run_note({"a::x"}), "note: 1 check did not run: a::x\n"},
      {"not_run_note two", not_run_note({"a::x", "b::y"}),
       "note: 2 checks did not run: a::x, b::y\n"},
      {"not_run_note ten", not_run_note({twelve.begin(), twelve.begin() + 10}),
       "note: 10 checks did not run: c::0, c::1, c::2, c::3, c::4, c::5, c::6, c::7, c::8, "
       "c::9\n"},
      {"not_run_note twelve", not_run_note(twelve),
       "note: 12 checks did not run: c::0, c::1, c::2, c::3, c::4, c::5, c::6, c::7, c::8, "
       "c::9 and 2 more\n"},

      {"running_long_text", running_long_text("a::b"), "a::b has been running for over 60 seconds"},
      {"AFTER_SUCCESS_MESSAGE", std::string(AFTER_SUCCESS_MESSAGE),
       "check thread failed after reporting success"},
      {"DID_NOT_FAIL_MESSAGE", std::string(DID_NOT_FAIL_MESSAGE), "check did not fail as expected"},
  };
  // Restored before any comparison, so later tests in the same process find the earlier prefix
  // even when rows mismatch.
  use_settings_prefix(prefix_before);
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row. All rows
  // share this source line, and c.call tells them apart.
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.call;
}

}  // namespace
}  // namespace checkrun
