// Sending and receiving finished checks between workers and the main thread.
#include "runner/run/result_channel.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "runner/run/waiting.hpp"

namespace checkrun {

namespace {

// How many received results may stand at the front before a queue that never runs dry is
// compacted.
constexpr std::size_t COMPACT_AFTER = 64;

}  // namespace

void ResultChannel::send(CompletedCheck result) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(result));
    waiting_.store(queue_.size() - head_, std::memory_order_release);
  }
  ready_.notify_one();
}

CompletedCheck ResultChannel::receive() {
  poll_until([this] { return has_waiting(); }, result_poll_budget());
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return head_ < queue_.size(); });
  return pop_front_locked();
}

std::optional<CompletedCheck> ResultChannel::receive_until(Clock::time_point deadline) {
  poll_until([this] { return has_waiting(); },
             std::min<Clock::duration>(result_poll_budget(), deadline - Clock::now()));
  std::unique_lock lock(mutex_);
  // steady_clock waits sleep on the monotonic clock, so a change of the wall clock neither
  // shortens nor stretches the wait.
  if (!ready_.wait_until(lock, deadline, [this] { return head_ < queue_.size(); })) {
    return std::nullopt;
  }
  return pop_front_locked();
}

CompletedCheck ResultChannel::pop_front_locked() {
  CompletedCheck result = std::move(queue_[head_++]);
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
  } else if (head_ >= COMPACT_AFTER && head_ * 2 >= queue_.size()) {
    // Results keep arriving before the queue runs dry: drop the received ones all the same.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  waiting_.store(queue_.size() - head_, std::memory_order_relaxed);
  return result;
}

}  // namespace checkrun
