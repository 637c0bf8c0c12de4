// The queue over which workers hand finished checks to the main thread.
#ifndef RUNNER_RUN_RESULT_CHANNEL_HPP
#define RUNNER_RUN_RESULT_CHANNEL_HPP

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "runner/check/check_outcome.hpp"

namespace checkrun {

/// Unbounded queue with many senders and one receiver. It has no closed state: a worker that
/// finishes after the receiver stopped listening still delivers without failing. Share it through
/// std::shared_ptr so senders keep it alive for as long as they run.
class ResultChannel {
 public:
  using Clock = std::chrono::steady_clock;

  /// Enqueues one result and wakes the receiver. Never blocks for long, never fails.
  void send(CompletedCheck result);

  /// Waits without limit for the next result, in sending order. It polls for a short while
  /// (result_poll_budget) before it sleeps.
  CompletedCheck receive();

  /// Waits until `deadline` at most (on the monotonic clock); nullopt when nothing arrived by then.
  /// A deadline in the past only takes what is already queued.
  std::optional<CompletedCheck> receive_until(Clock::time_point deadline);

 private:
  CompletedCheck pop_front_locked();
  bool has_waiting() const { return waiting_.load(std::memory_order_acquire) != 0; }

  std::mutex mutex_;
  std::condition_variable ready_;
  // Results not yet received are queue_[head_] onwards. A result is bigger than a deque block,
  // so a deque would allocate for every one; this vector is emptied whenever it has been read
  // to the end, and then keeps its capacity for the results that follow.
  std::vector<CompletedCheck> queue_;
  std::size_t head_ = 0;
  // How many results wait; read without the lock while the receiver polls.
  std::atomic<std::size_t> waiting_{0};
};

using ResultChannelPtr = std::shared_ptr<ResultChannel>;

}  // namespace checkrun

#endif
