// The texts of how checks ended, apart from the failure texts the checks write themselves.
#include "runner/check/outcome_text.hpp"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "runner/base/settings.hpp"

namespace checkrun {

namespace {

// The description appears only in the text signal_message builds. InterruptName has no such field
// because interrupt_message prints just the name and number.
struct SignalName {
  int signal;
  const char* name;
  const char* description;
};

// The signals a crash can end a check by.
constexpr std::array<SignalName, 5> CRASH_SIGNALS = {{
    {SIGSEGV, "SIGSEGV", "Segmentation fault"},
    {SIGBUS, "SIGBUS", "Bus error"},
    {SIGFPE, "SIGFPE", "Floating point exception"},
    {SIGILL, "SIGILL", "Illegal instruction"},
    {SIGABRT, "SIGABRT", "Aborted"},
}};

struct InterruptName {
  int signal;
  const char* name;
};

// The signals that interrupt a run.
constexpr std::array<InterruptName, 3> INTERRUPT_SIGNALS = {{
    {SIGHUP, "SIGHUP"},
    {SIGINT, "SIGINT"},
    {SIGTERM, "SIGTERM"},
}};

}  // namespace

std::string signal_message(int signal) {
  const std::string number = std::to_string(signal);
  for (const SignalName& known : CRASH_SIGNALS) {
    if (known.signal == signal) {
      return std::string("received signal ") + known.name + " (" + number + ", " +
             known.description + ")";
    }
  }
  // Reached only when no entry of CRASH_SIGNALS matched, so an unlisted signal still gets a usable
  // text.
  return "received signal " + number;
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t KIB = 1024;
  // Zero is divisible by both units, so it is kept out of both tests and reads "0 bytes". 1572864
  // bytes is no whole number of MiB and falls through to "1536 KiB".
  if (bytes != 0 && bytes % (KIB * KIB) == 0) return std::to_string(bytes / (KIB * KIB)) + " MiB";
  if (bytes != 0 && bytes % KIB == 0) return std::to_string(bytes / KIB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string crash_message(int signal, std::optional<int> exit_status,
                          std::optional<std::size_t> overflowed_stack, std::string_view exit_call) {
  const std::string_view call = exit_call.empty() ? "exit" : exit_call;
  // The order of the tests decides the text: a status wins over a call without one, and `signal`
  // and `overflowed_stack` count only when neither is given.
  if (exit_status)
    return "check called " + std::string(call) + "(" + std::to_string(*exit_status) + ")";
  if (!exit_call.empty()) return "check called " + std::string(exit_call);
  std::string message = signal_message(signal);
  if (overflowed_stack) {
    message += ": stack overflow (the check's stack is " + size_text(*overflowed_stack) + "; " +
               process_settings().variable(Setting::MinStack) + " sets it)";
  }
  return message;
}

std::string interrupt_message(int signal, std::chrono::nanoseconds ran) {
  const std::string number = std::to_string(signal);
  // This numeric form stays unless the loop finds a name to replace it.
  std::string name = "signal " + number;
  for (const InterruptName& interrupt : INTERRUPT_SIGNALS) {
    if (interrupt.signal == signal) name = std::string(interrupt.name) + " (" + number + ")";
  }
  // A negative duration is raised to 0 before the cast, which would otherwise wrap it to a huge
  // unsigned value. 12399 ms becomes 123 tenths, printed below as "12.3".
  const auto tenths = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0,
                             std::chrono::duration_cast<std::chrono::milliseconds>(ran).count()) /
      100);
  return "interrupted by " + name + " after " + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + " s";
}

std::string not_run_note(const std::vector<std::string_view>& names) {
  if (names.empty()) return {};
  constexpr std::size_t SHOWN = 10;
  // The count covers all names, including those past SHOWN that are not listed.
  std::string note = "note: " + std::to_string(names.size()) +
                     (names.size() == 1 ? " check did not run: " : " checks did not run: ");
  for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) {
    if (i > 0) note += ", ";
    note += names[i];
  }
  // With 12 names, ten are listed and " and 2 more" follows; with exactly ten, nothing is added.
  if (names.size() > SHOWN) note += " and " + std::to_string(names.size() - SHOWN) + " more";
  note += '\n';
  return note;
}

// No duration is passed in, so the 60 seconds are fixed wording that must match the limit the
// caller applies.
std::string running_long_text(std::string_view name) {
  std::string text(name);
  text += " has been running for over 60 seconds";
  return text;
}

}  // namespace checkrun
