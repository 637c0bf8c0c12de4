// A check program for the crash tests: checks that end with a fatal signal, next to checks that
// pass, fail or keep running, run by the real runner with its default presets.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

// The runner's inside, which a test program may use beside the public header:
#include "runner/check/capture.hpp"
#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"
#include "tests/programs/probe_descriptor.hpp"

namespace {

using checkrun::here;

constexpr std::string_view SOURCE = here().path;

constexpr std::size_t ABORTS_LINE = __LINE__ + 1;
void aborts() {
  checkrun::print("printed before abort\n");
  std::abort();
}

constexpr std::size_t DIVIDES_LINE = __LINE__ + 1;
void divides_by_zero() {
  checkrun::print("printed before the division\n");
  // Both volatile: a constant numerator lets the compiler divide without the instruction.
  volatile int numerator = 1;
  volatile int zero = 0;
  const int quotient = numerator / zero;
  checkrun::print(std::to_string(quotient));
}

constexpr std::size_t FAILS_LINE = __LINE__ + 1;
void fails() {
  checkrun::print("printed by the failing check\n");
  checkrun::check_eq(1 + 1, 3, here());
}

constexpr std::size_t NULL_LINE = __LINE__ + 1;
void null_dereference() {
  checkrun::print("printed before the null dereference\n");
  volatile int* volatile target = nullptr;
  *target = 42;
}

// Never reached: it keeps the recursion from being seen as endless.
volatile std::size_t deepest = SIZE_MAX;

[[gnu::noinline]] std::size_t recurse(std::size_t depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == deepest) return 0;
  return recurse(depth + 1) + static_cast<std::size_t>(frame[0]);
}

constexpr std::size_t OVERFLOWS_LINE = __LINE__ + 1;
void overflows_stack() {
  checkrun::print("printed before the recursion\n");
  checkrun::print(std::to_string(recurse(0)));
}

constexpr std::size_t PASSES_LINE = __LINE__ + 1;
void passes() { checkrun::print("printed by the passing check\n"); }

// Crashes inside the capture, with the lock of its buffer held: the report goes without the
// output, and nothing waits for that lock for good.
constexpr std::size_t PRINTS_LINE = __LINE__ + 1;
void prints_bad_memory() {
  checkrun::print("printed before the bad print\n");
  const char* volatile bad = reinterpret_cast<const char*>(std::uintptr_t{16});
  checkrun::print(std::string_view(bad, 100));
}

// Still running when its neighbour crashes: the process ends long before it would finish.
constexpr std::size_t SLEEPS_LINE = __LINE__ + 1;
void sleeps() {
  checkrun::print("printed by the sleeping check\n");
  std::this_thread::sleep_for(std::chrono::seconds(30));
}

checkrun::CheckDescriptor descriptor(std::string_view name, std::size_t line,
                                     checkrun::CheckFn entry) {
  return probes::descriptor("crash", name, SOURCE, line, entry);
}

// In ascending byte order of the names, as a registry is.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      descriptor("aborts", ABORTS_LINE, aborts),
      descriptor("divides_by_zero", DIVIDES_LINE, divides_by_zero),
      descriptor("fails", FAILS_LINE, fails),
      descriptor("null_dereference", NULL_LINE, null_dereference),
      descriptor("overflows_stack", OVERFLOWS_LINE, overflows_stack),
      descriptor("passes", PASSES_LINE, passes),
      descriptor("prints_bad_memory", PRINTS_LINE, prints_bad_memory),
      descriptor("sleeps", SLEEPS_LINE, sleeps),
  };
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  checkrun::run_main(checkrun::utf8_arguments(argc, argv), registry(),
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  return 0;
}
