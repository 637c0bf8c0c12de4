// A check program for the fault tests: checks that print a lot, print from many threads or end
// the process without unwinding, run by the real runner with its default presets.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/capture.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"
#include "tests/programs/probe_descriptor.hpp"

namespace {

using checkrun::here;

// This file, as its checks are listed.
constexpr std::string_view SOURCE = here().path;

// The sizes the fault tests expect; they compute the same lines.
constexpr std::size_t BIG_LINES = 1024 * 1024;  // of 100 bytes each: 100 MiB
constexpr int THREADS = 100;
constexpr int LINES_PER_THREAD = 100;

// The failure header of the check below shows its line and column, and the fault tests
// compare that text byte for byte: an edit above this point that moves it has to move the
// expected text with it.

void fails() { checkrun::check_eq(1 + 1, 3, here()); }

void passes() {}

// "big NNNNNNN " and dots up to 99 bytes, then a line end: 100 bytes per line.
void prints_100mb() {
  std::string line(100, '.');
  line.back() = '\n';
  for (std::size_t i = 0; i < BIG_LINES; ++i) {
    std::snprintf(line.data(), 13, "big %07zu ", i);
    line[12] = '.';  // snprintf's terminating NUL
    std::cout << line;
  }
}

// Every thread prints its lines whole, alternating the two print facilities.
void hundred_threads() {
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.push_back(checkrun::start_thread([t] {
      for (int l = 0; l < LINES_PER_THREAD; ++l) {
        const std::string line =
            "thread " + std::to_string(t) + " line " + std::to_string(l) + " printed whole\n";
        if (l % 2 == 0) {
          checkrun::print(line);
        } else {
          std::cout << line;
        }
      }
    }));
  }
  for (std::thread& thread : threads) thread.join();
}

// Stack size and thread name of the thread the check runs on.
void stack_size() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &size);
    ::pthread_attr_destroy(&attr);
  }
  checkrun::print("stack: " + std::to_string(size) + " on " + checkrun::current_thread_name() +
                  "\n");
}

// A thread the check started ends the process: the check's capture goes out first.
void terminates_in_thread() {
  checkrun::print("printed by the check\n");
  std::thread child = checkrun::start_thread([] {
    std::cout << "printed by the started thread\n";
    std::terminate();
  });
  child.join();
}

[[gnu::noinline]] void give_back() { throw std::runtime_error("the resource went away"); }

void release() noexcept { give_back(); }

// An exception meets a noexcept boundary: the process ends through std::terminate.
void throws_through_noexcept() {
  checkrun::print("printed before the throw\n");
  release();
}

checkrun::CheckDescriptor descriptor(std::string_view name, std::size_t line,
                                     checkrun::CheckFn entry) {
  return probes::descriptor("fault", name, SOURCE, line, entry);
}

// In ascending byte order of the names, as a registry is; the lines are those of the functions.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      descriptor("fails", 39, fails),
      descriptor("hundred_threads", 55, hundred_threads),
      descriptor("passes", 41, passes),
      descriptor("prints_100mb", 44, prints_100mb),
      descriptor("stack_size", 74, stack_size),
      descriptor("terminates_in_thread", 86, terminates_in_thread),
      descriptor("throws_through_noexcept", 100, throws_through_noexcept),
  };
}

// With FAULT_REPORT_PEAK set, a run that returns writes the process's peak resident memory to
// standard error as "peak: N kB". Only the process itself knows it: one started by fork
// inherits its parent's peak in the kernel's accounting.
void report_peak_memory() {
  if (std::getenv("FAULT_REPORT_PEAK") == nullptr) return;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      const std::size_t digits = line.find_first_of("0123456789");
      std::cerr << "peak: " << line.substr(digits) << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  const std::vector<std::string> args = checkrun::utf8_arguments(argc, argv);
  checkrun::run_main(args, registry(),
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  report_peak_memory();
  return 0;
}
