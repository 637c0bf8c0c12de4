// The launched checks of a run whose results have not yet been handled.
#ifndef RUNNER_RUN_RUNNING_CHECKS_HPP
#define RUNNER_RUN_RUNNING_CHECKS_HPP

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/check/capture.hpp"
#include "runner/worker/worker.hpp"

namespace checkrun {

/// A launched check whose result has not yet been handled.
struct RunningCheck {
  std::size_t index = 0;                          ///< its place in the launcher's pending list
  std::optional<WorkerThread> worker;             ///< its worker; none when it ran in place
  CaptureTarget buffer;                           ///< where its printing goes; none without capture
  std::chrono::steady_clock::time_point started;  ///< when it was launched
};

// The launched checks whose results have not yet been handled, at most one per worker: a few
// entries in one block reserved for the run, found by id. The order of the entries is no order;
// whoever reports them sorts them.
class RunningChecks {
 public:
  using Entry = std::pair<std::uint64_t, RunningCheck>;

  explicit RunningChecks(std::size_t capacity) { entries_.reserve(capacity); }
  /// The workers of the entries left are left running.
  ~RunningChecks() { leave_workers(); }
  RunningChecks(const RunningChecks&) = delete;
  RunningChecks& operator=(const RunningChecks&) = delete;

  void add(std::uint64_t id, RunningCheck check) { entries_.emplace_back(id, std::move(check)); }

  /// The entry of `id`, or null.
  RunningCheck* find(std::uint64_t id) {
    for (Entry& entry : entries_) {
      if (entry.first == id) return &entry.second;
    }
    return nullptr;
  }

  /// Removes the entry of `id`, which is there, and gives it back.
  RunningCheck take(std::uint64_t id) {
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [id](const Entry& e) { return e.first == id; });
    RunningCheck check = std::move(entry->second);
    if (entry != entries_.end() - 1) *entry = std::move(entries_.back());
    entries_.pop_back();
    return check;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  /// Forgets every entry; their workers are left running.
  void clear() {
    leave_workers();
    entries_.clear();
  }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  void leave_workers() {
    for (const Entry& entry : entries_) {
      if (entry.second.worker) leave_running(*entry.second.worker);
    }
  }

  std::vector<Entry> entries_;
};

/// The current stack of a running check's worker as a backtrace block in the process's style,
/// under `header`, for standard error; nothing while backtraces are off.
std::string running_stack_text(const RunningCheck& check, const std::string& header);

}  // namespace checkrun

#endif
