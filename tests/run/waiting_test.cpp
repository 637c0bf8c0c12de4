// The main thread's waiting: polling bounded in time.
#include "runner/run/waiting.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace checkrun {
namespace {

using namespace std::chrono_literals;

// Each case counts the calls of its predicate, which shows that polling ends at the first true
// result and that a spent budget gives false.
TEST(PollUntil, StopsAtTheFirstReadyPollOrWhenTheBudgetIsSpent) {
  int calls = 0;
  EXPECT_TRUE(poll_until([&] { return ++calls == 3; }, 10s));
  EXPECT_EQ(calls, 3);

  calls = 0;
  EXPECT_FALSE(poll_until([&] { return ++calls < 0; }, 0ns));
  EXPECT_EQ(calls, 1);

  // A budget below zero still gets its one poll.
  calls = 0;
  EXPECT_FALSE(poll_until([&] { return ++calls < 0; }, -5ms));
  EXPECT_EQ(calls, 1);

  calls = 0;
  EXPECT_FALSE(poll_until([&] { return ++calls < 0; }, 200us));
  EXPECT_GE(calls, 2);
}

}  // namespace
}  // namespace checkrun
