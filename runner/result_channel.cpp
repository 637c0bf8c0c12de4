// Sending and receiving finished checks between workers and the main thread.
#include "runner/result_channel.hpp"

#include <utility>

namespace checkrun {

void ResultChannel::send(CompletedCheck result) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(result));
  }
  ready_.notify_one();
}

CompletedCheck ResultChannel::receive() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !queue_.empty(); });
  return pop_front_locked();
}

std::optional<CompletedCheck> ResultChannel::receive_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // steady_clock waits sleep on the monotonic clock, so a change of the wall clock neither
  // shortens nor stretches the wait.
  if (!ready_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return std::nullopt;
  return pop_front_locked();
}

CompletedCheck ResultChannel::pop_front_locked() {
  CompletedCheck result = std::move(queue_.front());
  queue_.pop_front();
  return result;
}

}  // namespace checkrun
