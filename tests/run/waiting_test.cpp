// The main thread's waiting: bounded polling, and a short scheduler slice that threads started
// afterwards do not inherit.
#include "runner/run/waiting.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace checkrun {
namespace {

using namespace std::chrono_literals;

TEST(PollUntil, StopsAtTheFirstReadyPollOrWhenTheBudgetIsSpent) {
  int calls = 0;
  EXPECT_TRUE(poll_until([&] { return ++calls == 3; }, 10s));
  EXPECT_EQ(calls, 3);

  calls = 0;
  EXPECT_FALSE(poll_until([&] { return ++calls < 0; }, 0ns));
  EXPECT_EQ(calls, 1);

  calls = 0;
  EXPECT_FALSE(poll_until([&] { return ++calls < 0; }, -5ms));
  EXPECT_EQ(calls, 1);

  calls = 0;
  EXPECT_FALSE(poll_until([&] { return ++calls < 0; }, 200us));
  EXPECT_GE(calls, 2);
}

// The calling thread's slice as the kernel reports it, in nanoseconds; nullopt where it does not.
std::optional<long long> own_slice() {
  std::ifstream sched("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/sched");
  std::string line;
  while (std::getline(sched, line)) {
    if (line.rfind("se.slice", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::stoll(line.substr(colon + 1));
  }
  return std::nullopt;
}

// Runs `body` on a thread of its own, so that the test process keeps its own scheduling.
template <class Body>
void on_own_thread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(SchedulerSlice, ShortForTheCallerAndDefaultForThreadsItStarts) {
  on_own_thread([] {
    const std::optional<long long> before = own_slice();
    if (!before) GTEST_SKIP() << "the kernel does not report scheduler slices";
    shorten_scheduler_slice();
    const std::optional<long long> after = own_slice();
    if (after == before) GTEST_SKIP() << "the kernel keeps one slice for every thread";
    EXPECT_EQ(after, 100'000);
    std::optional<long long> started;
    on_own_thread([&] { started = own_slice(); });
    EXPECT_EQ(started, before);
  });
}

TEST(SchedulerSlice, RaisedPriorityIsLeftAlone) {
  on_own_thread([] {
    const std::optional<long long> before = own_slice();
    if (!before) GTEST_SKIP() << "the kernel does not report scheduler slices";
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, tid, -1) != 0) GTEST_SKIP() << "no right to raise priority";
    shorten_scheduler_slice();
    EXPECT_EQ(own_slice(), before);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, tid), -1);
  });
}

}  // namespace
}  // namespace checkrun
