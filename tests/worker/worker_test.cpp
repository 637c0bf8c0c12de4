// Tests of worker threads and the result channel: names, stack sizes, exit work, refusal, and
// delivery of results in order and within a time limit.
#include "runner/worker/worker.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runner/check/failure.hpp"
#include "runner/worker/result_channel.hpp"

namespace checkrun {
namespace {

using namespace std::chrono_literals;

struct StackCase {
  std::optional<std::string> value;
  std::size_t want;
};

// The stack setting: a decimal byte count, anything else falls back to 2 MiB.
TEST(WorkerStack, SettingTable) {
  const StackCase cases[] = {
      {std::nullopt, 2097152},
      {"4194304", 4194304},
      {"+65536", 65536},
      {"0", 0},
      {"", 2097152},
      {"-1", 2097152},
      {"12k", 2097152},
      {" 1", 2097152},
      {"99999999999999999999999", 2097152},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    EXPECT_EQ(stack_size_from_setting(c.value), c.want);
  }
}

// A worker carries the given name and a stack of at least the configured size.
TEST(Worker, NamedWithConfiguredStack) {
  std::mutex m;
  std::string name;
  std::size_t stack = 0;
  auto worker = spawn_worker("tests::a_rather_long_check_name", [&] {
    pthread_attr_t attr;
    ASSERT_EQ(::pthread_getattr_np(::pthread_self(), &attr), 0);
    std::size_t size = 0;
    ::pthread_attr_getstacksize(&attr, &size);
    ::pthread_attr_destroy(&attr);
    const std::lock_guard lock(m);
    name = current_thread_name();
    stack = size;
  });
  ASSERT_TRUE(worker.has_value());
  EXPECT_EQ(join_worker(*worker), WorkerEnd::Normal);
  EXPECT_EQ(name, "tests::a_rather_long_check_name");
  EXPECT_GE(stack, worker_stack_size());
}

// A joined worker's stack goes to the next worker; two workers at once get two stacks. The
// stack is the size asked for and has a guard page below it.
TEST(Worker, StacksReusedAfterJoin) {
  if (!runner_owns_worker_stacks()) GTEST_SKIP() << "the thread library maps the stacks here";
  auto first = spawn_worker("a", [] {});
  ASSERT_TRUE(first.has_value());
  const void* const first_stack = first->stack.base;
  EXPECT_GE(first->stack.size, worker_stack_size());
  join_worker(*first);
  auto second = spawn_worker("b", [] {});
  auto third = spawn_worker("c", [] {});
  ASSERT_TRUE(second.has_value() && third.has_value());
  EXPECT_EQ(second->stack.base, first_stack);
  EXPECT_NE(third->stack.base, first_stack);
  join_worker(*second);
  join_worker(*third);
}

// A worker's start is made in its stack's slot when it fits, on the heap when it does not; the
// join ends it either way, letting go of what its name holds.
TEST(Worker, StartInTheStacksSlotOrOnTheHeap) {
  const auto owner = std::make_shared<const std::string>("slot::check");
  std::array<char, 2 * START_SLOT_SIZE> large{};
  large[0] = 'x';
  std::atomic<char> seen{0};
  auto small = spawn_worker(WorkerName(*owner, owner), [] {});
  auto big = spawn_worker(WorkerName(*owner, owner), [large, &seen] { seen = large[0]; });
  ASSERT_TRUE(small.has_value() && big.has_value());
  if (runner_owns_worker_stacks()) {
    EXPECT_TRUE(small->start_in_slot());
    EXPECT_EQ(static_cast<void*>(small->start), small->stack.start_slot);
  }
  EXPECT_FALSE(big->start_in_slot());
  EXPECT_EQ(owner.use_count(), 3);
  EXPECT_EQ(join_worker(*small), WorkerEnd::Normal);
  EXPECT_EQ(join_worker(*big), WorkerEnd::Normal);
  EXPECT_EQ(seen.load(), 'x');
  EXPECT_EQ(owner.use_count(), 1);
}

TEST(StackPoolDeathTest, GuardPageStopsOverflow) {
  StackPool pool(64 * 1024);
  const auto stack = pool.take();
  ASSERT_TRUE(stack.has_value());
  EXPECT_EQ(stack->size, 64u * 1024u);
  static_cast<volatile char*>(stack->base)[0] = 1;
  static_cast<volatile char*>(stack->base)[stack->size - 1] = 1;
  EXPECT_DEATH(static_cast<volatile char*>(stack->base)[-1] = 1, "");
  pool.give_back(*stack);
  const auto again = pool.take();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->base, stack->base);
  pool.give_back(*again);
}

// A pool with signal stacks maps each below its thread's stack, between two guard pages, and
// hands it on with that stack.
TEST(StackPoolDeathTest, SignalStackBetweenGuardPages) {
  StackPool pool(64 * 1024, 16 * 1024);
  const auto stack = pool.take();
  ASSERT_TRUE(stack.has_value());
  ASSERT_EQ(stack->signal_size, 16u * 1024u);
  auto* const signal = static_cast<volatile char*>(stack->signal_base);
  signal[0] = 1;
  signal[stack->signal_size - 1] = 1;
  static_cast<volatile char*>(stack->base)[0] = 1;
  EXPECT_DEATH(signal[-1] = 1, "");
  EXPECT_DEATH(signal[stack->signal_size] = 1, "");
  EXPECT_LT(static_cast<char*>(stack->signal_base), static_cast<char*>(stack->base));
  pool.give_back(*stack);
  const auto again = pool.take();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->signal_base, stack->signal_base);
  pool.give_back(*again);

  StackPool without_signal_stacks(64 * 1024);
  const auto plain = without_signal_stacks.take();
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->signal_base, nullptr);
  without_signal_stacks.give_back(*plain);
}

// Exit work runs after the body; a failure there ends the worker abnormally.
TEST(Worker, FailingExitWorkEndsAbnormally) {
  std::vector<std::string> order;
  std::mutex m;
  auto note = [&](std::string step) {
    const std::lock_guard lock(m);
    order.push_back(std::move(step));
  };
  auto worker = spawn_worker("w", [&] {
    at_worker_exit([&] { note("exit 1"); });
    at_worker_exit([] { throw std::runtime_error("x"); });
    at_worker_exit([&] { note("never"); });
    note("body");
  });
  ASSERT_TRUE(worker.has_value());
  EXPECT_EQ(join_worker(*worker), WorkerEnd::Abnormal);
  EXPECT_EQ(order, (std::vector<std::string>{"body", "exit 1"}));
  EXPECT_TRUE(run_worker_exit_work());  // nothing left on this thread
}

// A refusal is returned as its errno value, and the body never runs.
TEST(Worker, RefusalReturnsErrno) {
  bool ran = false;
  auto worker = spawn_worker(
      "w", [&] { ran = true; }, EAGAIN);
  ASSERT_FALSE(worker.has_value());
  EXPECT_EQ(worker.error(), EAGAIN);
  EXPECT_FALSE(ran);
}

CompletedCheck result(std::uint64_t id) {
  CompletedCheck c;
  c.id = id;
  return c;
}

// Results from many senders all arrive, each sender's in its sending order.
TEST(ResultChannel, ManySendersOneReceiver) {
  auto channel = std::make_shared<ResultChannel>();
  std::vector<std::thread> senders;
  for (std::uint64_t s = 0; s < 4; ++s) {
    senders.emplace_back([channel, s] {
      for (std::uint64_t i = 0; i < 100; ++i) channel->send(result(s * 1000 + i));
    });
  }
  std::vector<std::uint64_t> last(4, 0);
  std::vector<int> counts(4, 0);
  for (int i = 0; i < 400; ++i) {
    const std::optional<CompletedCheck> received = channel->receive();
    ASSERT_TRUE(received.has_value());
    const CompletedCheck& c = *received;
    const std::uint64_t s = c.id / 1000;
    if (counts[s] > 0) {
      EXPECT_GT(c.id, last[s]);
    }
    last[s] = c.id;
    ++counts[s];
  }
  for (auto& t : senders) t.join();
  EXPECT_EQ(counts, (std::vector<int>{100, 100, 100, 100}));
}

// A timed receive gives nothing when the deadline passes, takes what is already queued even
// with a past deadline, and wakes as soon as a result is sent.
TEST(ResultChannel, TimedReceive) {
  ResultChannel channel;
  const auto start = ResultChannel::Clock::now();
  EXPECT_FALSE(channel.receive_until(start + 20ms).has_value());
  EXPECT_GE(ResultChannel::Clock::now(), start + 20ms);

  channel.send(result(7));
  const auto queued = channel.receive_until(start);
  ASSERT_TRUE(queued.has_value());
  EXPECT_EQ(queued->id, 7u);

  std::thread late([&] {
    std::this_thread::sleep_for(10ms);
    channel.send(result(8));
  });
  const auto woken = channel.receive_until(ResultChannel::Clock::now() + 30s);
  late.join();
  ASSERT_TRUE(woken.has_value());
  EXPECT_EQ(woken->id, 8u);
}

// An alert lets the results sent before it through first; then the receiver gets nothing, and
// a result sent after it stays unread.
TEST(ResultChannel, AlertAfterQueuedResults) {
  ResultChannel channel;
  channel.send(result(1));
  channel.send(result(2));
  channel.alert();
  channel.send(result(3));
  channel.alert();  // only the first alert counts
  EXPECT_FALSE(channel.alert_due());
  EXPECT_EQ(channel.receive()->id, 1u);
  EXPECT_EQ(channel.receive_until(ResultChannel::Clock::now() + 30s)->id, 2u);
  EXPECT_TRUE(channel.alert_due());
  EXPECT_FALSE(channel.receive().has_value());
  EXPECT_FALSE(channel.receive_until(ResultChannel::Clock::now() + 30s).has_value());
}

// An alert raised by a signal handler on another thread wakes a receiver that sleeps, with or
// without a deadline.
std::atomic<ResultChannel*> signalled_channel{nullptr};
void alert_on_signal(int) { signalled_channel.load()->alert(); }

TEST(ResultChannel, AlertFromSignalHandlerWakesReceiver) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = alert_on_signal;
  ::sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  for (const bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "receive_until" : "receive");
    ResultChannel channel;
    signalled_channel = &channel;
    std::thread raiser([] {
      std::this_thread::sleep_for(10ms);
      ::raise(SIGUSR1);  // on this thread: the handler runs here, not on the receiver's
    });
    const std::optional<CompletedCheck> got =
        timed ? channel.receive_until(ResultChannel::Clock::now() + 30s) : channel.receive();
    raiser.join();
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(channel.alert_due());
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace checkrun
