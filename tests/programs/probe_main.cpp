// A check program for the end-to-end tests: the runner with a registry of its own.
//
// Its checks pass, fail, print, start threads, run long or fail after reporting success, so
// that every path of the runner shows in real process output. The long-running period is
// shortened to LONG_RUNNING_PERIOD, and PROBE_REFUSE_THREADS=ERRNO makes every worker thread
// creation fail with that errno value.
#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

// The runner's inside, which a test program may use beside the public header:
#include "runner/check/capture.hpp"
#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"
#include "runner/worker/worker.hpp"
#include "tests/programs/probe_descriptor.hpp"

namespace {

using namespace std::chrono_literals;
using checkrun::here;

// This file, as its checks are listed.
constexpr std::string_view SOURCE = here().path;

constexpr auto LONG_RUNNING_PERIOD = 300ms;

// The failure headers of the checks below show their lines and columns, and the end-to-end
// tests compare those texts byte for byte: an edit above this point that moves them has to
// move the expected texts with it.
void after_success() {
  checkrun::at_worker_exit(
      [] { checkrun::detail::fail_check(here(), "releasing the check's resources failed"); });
}

void fails() { checkrun::check_eq(1 + 1, 3, here()); }

void passes() {}

void prints() {
  checkrun::print("printed to stdout\n");
  checkrun::eprint("printed to stderr\n");
}

void sleeps_forever() { std::this_thread::sleep_for(1h); }

void slow() { std::this_thread::sleep_for(LONG_RUNNING_PERIOD * 3); }

void starts_thread() {
  std::thread child =
      checkrun::start_thread([] { checkrun::print("printed by a started thread\n"); });
  child.join();
}

// Prints the size of the stack it runs on.
void stack_size() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &size);
    ::pthread_attr_destroy(&attr);
  }
  checkrun::print("stack: " + std::to_string(size) + "\n");
}

// Ends the process at once, without unwinding, after printing.
void aborts() {
  checkrun::print("printed before the abort\n");
  std::terminate();
}

checkrun::CheckDescriptor descriptor(std::string_view name, std::size_t line,
                                     checkrun::CheckFn entry) {
  return probes::descriptor("probe", name, SOURCE, line, entry);
}

// In ascending byte order of the names, as a registry is; the lines are those of the functions.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      descriptor("aborts", 71, aborts),
      descriptor("after_success", 37, after_success),
      descriptor("fails", 41, fails),
      descriptor("passes", 43, passes),
      descriptor("prints", 45, prints),
      descriptor("sleeps_forever", 50, sleeps_forever),
      descriptor("slow", 52, slow),
      descriptor("stack_size", 60, stack_size),
      descriptor("starts_thread", 54, starts_thread),
  };
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  const std::vector<std::string> args = checkrun::utf8_arguments(argc, argv);
  checkrun::HarnessPresets presets;
  presets.long_running_period = LONG_RUNNING_PERIOD;
  if (const char* refuse = std::getenv("PROBE_REFUSE_THREADS"))
    presets.refuse_thread_creation = std::atoi(refuse);
  checkrun::run_main(args, registry(), presets,
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  return 0;
}
