// A check program for the tests of runs that stop short: checks that crash together, checks that
// crash on threads they started or in the middle of a line, and checks that block until the run
// is interrupted, one of them after printing more than a pipe holds. Run by the
// real runner; STOP_PROBE_LONG_MS shortens the long-running period, STOP_PROBE_TOGETHER says how
// many crashing checks wait for each other, STOP_PROBE_OWN_HUP installs a SIGHUP handler of the
// program's own before the run.
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

// The runner's inside, which a test program may use beside the public header:
#include "runner/run/harness_presets.hpp"
#include "runner/run/runner_main.hpp"
#include "tests/programs/probe_descriptor.hpp"

namespace {

using checkrun::here;

constexpr std::string_view SOURCE = here().path;

std::size_t setting(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? static_cast<std::size_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

// Direct writes to standard error, outside any capture: the tests wait for them.
void tell(std::string_view text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

// The crashing checks wait here until as many of them as are to crash together have come, for a
// second at most, so that their faults fall within microseconds of each other.
std::atomic<std::size_t> arrived{0};
void wait_for_the_others() {
  const std::size_t together = setting("STOP_PROBE_TOGETHER", 2);
  arrived.fetch_add(1);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (arrived.load() < together && std::chrono::steady_clock::now() < give_up) {
  }
}

constexpr std::size_t SEGV_LINE = __LINE__ + 1;
void crashes_segv() {
  checkrun::print("segv\n");
  wait_for_the_others();
  volatile int* volatile target = nullptr;
  *target = 1;
}

constexpr std::size_t FPE_LINE = __LINE__ + 1;
void crashes_fpe() {
  checkrun::print("fpe\n");
  wait_for_the_others();
  volatile int numerator = 1;
  volatile int zero = 0;
  checkrun::print(std::to_string(numerator / zero));
}

constexpr std::size_t ILL_LINE = __LINE__ + 1;
void crashes_ill() {
  checkrun::print("ill\n");
  wait_for_the_others();
  __builtin_trap();
}

[[gnu::noinline]] void dereference_null() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

constexpr std::size_t IN_THREAD_LINE = __LINE__ + 1;
void crashes_in_thread() {
  checkrun::print("before the thread\n");
  std::thread child([] { dereference_null(); });
  child.join();
}

void* grandchild(void*) {
  dereference_null();
  return nullptr;
}

constexpr std::size_t IN_GRANDCHILD_LINE = __LINE__ + 1;
void crashes_in_grandchild() {
  checkrun::print("before the threads\n");
  std::thread child([] {
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, grandchild, nullptr) == 0)
      ::pthread_join(thread, nullptr);
  });
  child.join();
}

// Many threads of one check crash at once: more than the runner records.
constexpr std::size_t STORM_LINE = __LINE__ + 1;
void crash_storm() {
  checkrun::print("before the storm\n");
  std::vector<std::thread> threads;
  for (int i = 0; i < 40; ++i) threads.emplace_back([] { dereference_null(); });
  for (std::thread& thread : threads) thread.join();
}

// The blocking checks tell standard error once all that are to block have started.
std::atomic<std::size_t> waiting{0};

[[gnu::noinline]] void blocked_wait() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void block() {
  checkrun::print("waiting\n");
  if (waiting.fetch_add(1) + 1 == setting("STOP_PROBE_BLOCKING", 2)) tell("all waiting\n");
  blocked_wait();
}

constexpr std::size_t BLOCKS_A_LINE = __LINE__ + 1;
void blocks_a() { block(); }

constexpr std::size_t BLOCKS_B_LINE = __LINE__ + 1;
void blocks_b() { block(); }

constexpr std::size_t BLOCKS_C_LINE = __LINE__ + 1;
void blocks_c() { block(); }

// Prints more than a pipe holds, then blocks: its report does not fit into a pipe that nobody
// reads.
constexpr std::size_t PRINTS_MUCH_LINE = __LINE__ + 1;
void prints_much() {
  const std::string line(1023, 'x');
  for (int i = 0; i < 256; ++i) checkrun::print(line + "\n");
  block();
}

// Blocks every signal on its thread, so that its stack cannot be taken.
constexpr std::size_t MASKED_LINE = __LINE__ + 1;
void masks_signals() {
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  block();
}

// A step fails on a thread the check started: the thread ends there, the check fails with the
// step's failure text, and the run goes on.
constexpr std::size_t STEP_IN_THREAD_LINE = __LINE__ + 1;
void fails_step_in_thread() {
  checkrun::print("before the thread\n");
  std::thread thread([] {
    checkrun::check_eq(1 + 1, 3);
    checkrun::print("not after the failed step\n");
  });
  thread.join();
  checkrun::print("after the join\n");
}

// Checks that call exit, on their own thread or on one they started.
constexpr std::size_t EXITS_ZERO_LINE = __LINE__ + 1;
void exits_zero() {
  checkrun::print("before exit\n");
  std::exit(0);
}

constexpr std::size_t EXITS_IN_THREAD_LINE = __LINE__ + 1;
void exits_in_thread() {
  std::thread thread([] { std::exit(3); });
  thread.join();
}

// Checks that end the process in the other ways, or replace its program with one that passes.
constexpr std::size_t UNDERSCORE_EXIT_LINE = __LINE__ + 1;
void exits_by_underscore_exit() { ::_exit(0); }

constexpr std::size_t CAPITAL_EXIT_LINE = __LINE__ + 1;
void exits_by_capital_exit() { std::_Exit(0); }

constexpr std::size_t QUICK_EXIT_LINE = __LINE__ + 1;
void exits_by_quick_exit() { std::quick_exit(0); }

constexpr std::size_t EXEC_LINE = __LINE__ + 1;
void exits_by_exec() { ::execl("/bin/true", "true", static_cast<char*>(nullptr)); }

// A child the check forks, whose thread calls exit: the child ends at once with that status.
constexpr std::size_t FORKED_THREAD_LINE = __LINE__ + 1;
void exits_in_forked_thread() {
  const pid_t child = ::fork();
  if (child == 0) {
    std::thread thread([] { std::exit(5); });
    thread.join();
    ::_exit(9);
  }
  int status = 0;
  CHECKRUN_EQ(::waitpid(child, &status, 0), child);
  CHECKRUN_TRUE(WIFEXITED(status));
  CHECKRUN_EQ(WEXITSTATUS(status), 5);
}

// Checks whose forked child fails a step, stopping or going on: the child ends at once with the
// failure status and its failure text on its own standard error; the check waits for it and
// passes.
int status_of_child_failing(void (*step)()) {
  checkrun::print("before the fork\n");
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

constexpr std::size_t CHILD_STOPS_LINE = __LINE__ + 1;
void child_fails_a_step() {
  CHECKRUN_EQ(status_of_child_failing([] { CHECKRUN_EQ(1, 2); }), 101);
}

constexpr std::size_t CHILD_GOES_ON_LINE = __LINE__ + 1;
void child_fails_a_going_on_step() {
  CHECKRUN_EQ(status_of_child_failing([] { CHECKRUN_EXPECT_EQ(3, 4); }), 101);
}

// Checks that take standard output's lock and never give it back, then pass or fail: the process
// still ends once the report is finished.
constexpr std::size_t HOLDS_LOCK_LINE = __LINE__ + 1;
void holds_stdout_lock() { ::flockfile(stdout); }

constexpr std::size_t HOLDS_LOCK_FAILS_LINE = __LINE__ + 1;
void holds_stdout_lock_and_fails() {
  ::flockfile(stdout);
  CHECKRUN_EQ(1, 2);
}

// Checks that overflow their stack: with a frame larger than the whole stack, and by recursion.
volatile bool keep_going = true;

[[gnu::noinline]] void use_big_frame() {
  volatile char big[3 * 1024 * 1024];
  big[0] = 1;
  big[sizeof big - 1] = 1;
}

[[gnu::noinline]] int recurse(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  return (keep_going ? recurse(depth + 1) : 0) + pad[0];
}

constexpr std::size_t BIG_FRAME_LINE = __LINE__ + 1;
void overflows_with_big_frame() {
  use_big_frame();
  checkrun::print("the frame fitted\n");
}

constexpr std::size_t RECURSION_LINE = __LINE__ + 1;
void overflows_by_recursion() { (void)recurse(0); }

constexpr std::size_t PASSES_LINE = __LINE__ + 1;
void passes() { checkrun::print("passed\n"); }

// Crashes with its printing in the middle of a line: the report's own lines still start lines.
constexpr std::size_t MID_LINE_LINE = __LINE__ + 1;
void crashes_mid_line() {
  checkrun::print("partial");
  volatile int* volatile target = nullptr;
  *target = 1;
}

checkrun::CheckDescriptor descriptor(std::string_view module, std::string_view name,
                                     std::size_t line, checkrun::CheckFn entry) {
  return probes::descriptor(module, name, SOURCE, line, entry);
}

// In ascending byte order of the names, as a registry is.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      descriptor("blocks", "a", BLOCKS_A_LINE, blocks_a),
      descriptor("blocks", "b", BLOCKS_B_LINE, blocks_b),
      descriptor("blocks", "c", BLOCKS_C_LINE, blocks_c),
      descriptor("blocks", "masks_signals", MASKED_LINE, masks_signals),
      descriptor("blocks", "passes", PASSES_LINE, passes),
      descriptor("blocks", "prints_much", PRINTS_MUCH_LINE, prints_much),
      descriptor("exits", "capital_exit", CAPITAL_EXIT_LINE, exits_by_capital_exit),
      descriptor("exits", "exec", EXEC_LINE, exits_by_exec),
      descriptor("exits", "forked_thread", FORKED_THREAD_LINE, exits_in_forked_thread),
      descriptor("exits", "in_thread", EXITS_IN_THREAD_LINE, exits_in_thread),
      descriptor("exits", "quick_exit", QUICK_EXIT_LINE, exits_by_quick_exit),
      descriptor("exits", "underscore_exit", UNDERSCORE_EXIT_LINE, exits_by_underscore_exit),
      descriptor("exits", "zero", EXITS_ZERO_LINE, exits_zero),
      descriptor("forks", "going_on_step", CHILD_GOES_ON_LINE, child_fails_a_going_on_step),
      descriptor("forks", "stopping_step", CHILD_STOPS_LINE, child_fails_a_step),
      descriptor("overflow", "big_frame", BIG_FRAME_LINE, overflows_with_big_frame),
      descriptor("overflow", "recursion", RECURSION_LINE, overflows_by_recursion),
      descriptor("partial", "crashes_mid_line", MID_LINE_LINE, crashes_mid_line),
      descriptor("streams", "holds_stdout_lock", HOLDS_LOCK_LINE, holds_stdout_lock),
      descriptor("streams", "holds_stdout_lock_and_fails", HOLDS_LOCK_FAILS_LINE,
                 holds_stdout_lock_and_fails),
      descriptor("threads", "crashes_in_grandchild", IN_GRANDCHILD_LINE, crashes_in_grandchild),
      descriptor("threads", "crashes_in_thread", IN_THREAD_LINE, crashes_in_thread),
      descriptor("threads", "fails_a_step", STEP_IN_THREAD_LINE, fails_step_in_thread),
      descriptor("threads", "storm", STORM_LINE, crash_storm),
      descriptor("together", "fpe", FPE_LINE, crashes_fpe),
      descriptor("together", "ill", ILL_LINE, crashes_ill),
      descriptor("together", "segv", SEGV_LINE, crashes_segv),
  };
}

void own_hangup_handler(int) {
  tell("the program's own handler\n");
  ::_exit(7);
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  if (std::getenv("STOP_PROBE_OWN_HUP") != nullptr) ::signal(SIGHUP, own_hangup_handler);
  checkrun::HarnessPresets presets;
  presets.long_running_period = std::chrono::milliseconds(setting("STOP_PROBE_LONG_MS", 60000));
  checkrun::run_main(checkrun::utf8_arguments(argc, argv), registry(), presets,
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  return 0;
}
