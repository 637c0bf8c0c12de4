// Sending and receiving finished checks between workers and the main thread.
#include "runner/worker/result_channel.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace checkrun {

namespace {

// How many received results may stand at the front before a queue that never runs dry is
// compacted.
constexpr std::size_t COMPACT_AFTER = 64;

timespec monotonic_timespec(ResultChannel::Clock::time_point at) {
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
  const auto count = std::max<std::chrono::nanoseconds::rep>(since.count(), 0);
  timespec spec{};
  spec.tv_sec = static_cast<time_t>(count / 1'000'000'000);
  spec.tv_nsec = static_cast<long>(count % 1'000'000'000);
  return spec;
}

}  // namespace

ResultChannel::ResultChannel() {
  // A semaphore local to the process cannot fail to initialise with a count of 0.
  if (::sem_init(&units_, 0, 0) != 0) std::abort();
}

ResultChannel::~ResultChannel() { ::sem_destroy(&units_); }

void ResultChannel::send(CompletedCheck&& result) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(result));
    sent_.store(sent_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  ::sem_post(&units_);
}

void ResultChannel::alert() noexcept {
  if (alerted_.load(std::memory_order_acquire)) return;
  sent_before_alert_.store(sent_.load(std::memory_order_acquire), std::memory_order_relaxed);
  alerted_.store(true, std::memory_order_release);
  ::sem_post(&units_);
}

bool ResultChannel::alert_due() const noexcept {
  return alerted_.load(std::memory_order_acquire) &&
         received_ >= sent_before_alert_.load(std::memory_order_relaxed);
}

bool ResultChannel::take_unit(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) {
    while (::sem_wait(&units_) != 0) {
      // Only an interruption can make it fail here.
    }
    return true;
  }
  // The wait sleeps on the monotonic clock, so a change of the wall clock neither shortens nor
  // stretches it.
  const timespec until = monotonic_timespec(*deadline);
  for (;;) {
    if (::sem_clockwait(&units_, CLOCK_MONOTONIC, &until) == 0) return true;
    if (errno != EINTR) return false;
  }
}

std::optional<CompletedCheck> ResultChannel::pop_after_unit() {
  // The unit taken was a result's or the alert's; a result sent before the alert goes first.
  if (alert_due()) return std::nullopt;
  const std::lock_guard lock(mutex_);
  if (head_ == queue_.size()) return std::nullopt;
  ++received_;
  return pop_front_locked();
}

std::optional<CompletedCheck> ResultChannel::receive() {
  while (!alert_due()) {
    take_unit(std::nullopt);
    if (auto result = pop_after_unit()) return result;
  }
  return std::nullopt;
}

std::optional<CompletedCheck> ResultChannel::receive_until(Clock::time_point deadline) {
  if (alert_due() || !take_unit(deadline)) return std::nullopt;
  return pop_after_unit();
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
  return result;
}

}  // namespace checkrun
