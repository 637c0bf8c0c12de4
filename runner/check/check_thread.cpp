// The calling thread's check membership.
#include "runner/check/check_thread.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace checkrun::detail {

constinit thread_local CheckMembership current_check{};

namespace {

// The checks with a noted failure whose end has not yet taken it. Never destroyed: a thread
// that a check left running may note a failure while static destructors run.
struct NotedFailures {
  std::mutex mutex;
  std::vector<std::uint64_t> ids;
};

// How many ids the list holds, changed under its lock. A check's end reads it first: nearly every
// check has nothing noted, and then takes no lock and never makes the list. A note made before
// the check's end (by a thread the check joined, say) is seen as it would be under the lock.
std::atomic<std::size_t> noted_count{0};

NotedFailures& noted() {
  static NotedFailures* const failures = new NotedFailures;
  return *failures;
}

}  // namespace

void note_check_failed(std::uint64_t id) {
  NotedFailures& failures = noted();
  const std::lock_guard<std::mutex> lock(failures.mutex);
  if (std::find(failures.ids.begin(), failures.ids.end(), id) == failures.ids.end()) {
    failures.ids.push_back(id);
    noted_count.fetch_add(1, std::memory_order_release);
  }
}

bool take_noted_failure(std::uint64_t id) {
  if (noted_count.load(std::memory_order_acquire) == 0) return false;
  NotedFailures& failures = noted();
  const std::lock_guard<std::mutex> lock(failures.mutex);
  const auto found = std::find(failures.ids.begin(), failures.ids.end(), id);
  if (found == failures.ids.end()) return false;
  failures.ids.erase(found);
  noted_count.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

}  // namespace checkrun::detail
