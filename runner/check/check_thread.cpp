// The calling thread's check membership.
#include "runner/check/check_thread.hpp"

#include <algorithm>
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

NotedFailures& noted() {
  static NotedFailures* const failures = new NotedFailures;
  return *failures;
}

}  // namespace

void note_check_failed(std::uint64_t id) {
  NotedFailures& failures = noted();
  const std::lock_guard<std::mutex> lock(failures.mutex);
  if (std::find(failures.ids.begin(), failures.ids.end(), id) == failures.ids.end())
    failures.ids.push_back(id);
}

bool take_noted_failure(std::uint64_t id) {
  NotedFailures& failures = noted();
  const std::lock_guard<std::mutex> lock(failures.mutex);
  const auto found = std::find(failures.ids.begin(), failures.ids.end(), id);
  if (found == failures.ids.end()) return false;
  failures.ids.erase(found);
  return true;
}

}  // namespace checkrun::detail
