// The queue over which workers hand finished checks to the main thread.
#ifndef RUNNER_WORKER_RESULT_CHANNEL_HPP
#define RUNNER_WORKER_RESULT_CHANNEL_HPP

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "runner/check/check_outcome.hpp"

namespace checkrun {

/// Unbounded queue with many senders and one receiver. It has no closed state: a worker that
/// finishes after the receiver stopped listening still delivers without failing. Share it through
/// std::shared_ptr so senders keep it alive for as long as they run.
///
/// Besides results it carries one alert, which a signal handler may raise: the receiver then
/// takes the results sent before the alert and after them gets nothing.
class ResultChannel {
 public:
  using Clock = std::chrono::steady_clock;

  ResultChannel();
  ~ResultChannel();
  ResultChannel(const ResultChannel&) = delete;
  ResultChannel& operator=(const ResultChannel&) = delete;

  /// Enqueues one result and wakes the receiver. Never blocks for long, never fails.
  void send(CompletedCheck&& result);

  /// Waits without limit for the next result, in sending order; nullopt once alert_due().
  std::optional<CompletedCheck> receive();

  /// Waits until `deadline` at most (on the monotonic clock); nullopt when nothing arrived by
  /// then, or once alert_due(). A deadline in the past only takes what is already queued.
  std::optional<CompletedCheck> receive_until(Clock::time_point deadline);

  /// Raises the alert and wakes the receiver. Safe in a signal handler: it takes no lock and
  /// allocates nothing. Only the first alert counts.
  void alert() noexcept;

  /// True once the alert has been raised and every result sent before it has been received.
  bool alert_due() const noexcept;

 private:
  // Takes one unit of the semaphore (one per result, one for the alert), waiting until
  // `deadline` at most when there is one; false when the deadline passed first.
  bool take_unit(const std::optional<Clock::time_point>& deadline);
  std::optional<CompletedCheck> pop_after_unit();
  CompletedCheck pop_front_locked();

  std::mutex mutex_;
  // Counts results sent and the alert, so that the receiver sleeps on it; posting it is safe in
  // a signal handler, unlike notifying a condition variable.
  sem_t units_;
  // Results not yet received are queue_[head_] onwards. A result is bigger than a deque block,
  // so a deque would allocate for every one; this vector is emptied whenever it has been read
  // to the end, and then keeps its capacity for the results that follow.
  std::vector<CompletedCheck> queue_;
  std::size_t head_ = 0;
  std::atomic<std::size_t> sent_{0};
  std::size_t received_ = 0;  // the receiver's alone
  std::atomic<bool> alerted_{false};
  std::atomic<std::size_t> sent_before_alert_{0};
};

using ResultChannelPtr = std::shared_ptr<ResultChannel>;

}  // namespace checkrun

#endif
