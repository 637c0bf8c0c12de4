// checkrun::skip, and the skips that threads a check started note against it.
#include "runner/check/skip.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "runner/check/check_thread.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_end.hpp"
#include "runner/check/process_start.hpp"

namespace checkrun {

namespace detail {

namespace {

// The checks a thread of theirs skipped, with the reason, whose end has not yet taken it. Never
// destroyed: a thread that a check left running may skip while static destructors run.
struct NotedSkips {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::string>> skips;
};

// How many skips the list holds, changed under its lock: a check's end reads it first, and with
// nothing noted takes no lock and never makes the list.
std::atomic<std::size_t> noted_count{0};

NotedSkips& noted() {
  static NotedSkips* const skips = new NotedSkips;
  return *skips;
}

}  // namespace

void note_check_skipped(std::uint64_t id, std::string_view reason) {
  NotedSkips& skips = noted();
  const std::lock_guard<std::mutex> lock(skips.mutex);
  const auto found = std::find_if(skips.skips.begin(), skips.skips.end(),
                                  [id](const auto& skip) { return skip.first == id; });
  if (found != skips.skips.end()) return;
  skips.skips.emplace_back(id, std::string(reason));
  noted_count.fetch_add(1, std::memory_order_release);
}

std::optional<std::string> take_noted_skip(std::uint64_t id) {
  if (noted_count.load(std::memory_order_acquire) == 0) return std::nullopt;
  NotedSkips& skips = noted();
  const std::lock_guard<std::mutex> lock(skips.mutex);
  const auto found = std::find_if(skips.skips.begin(), skips.skips.end(),
                                  [id](const auto& skip) { return skip.first == id; });
  if (found == skips.skips.end()) return std::nullopt;
  std::string reason = std::move(found->second);
  skips.skips.erase(found);
  noted_count.fetch_sub(1, std::memory_order_relaxed);
  return reason;
}

}  // namespace detail

void skip(std::string_view reason, detail::CallSite site) {
  const detail::CheckMembership own = detail::current_check;
  if (!own.member) {
    std::string message = "checkrun::skip was called outside a check: ";
    message += reason;
    fail_main(site.pos, message);
  }
  // A child that a check forked has nothing to report: it ends as a child that returned would.
  if (in_forked_child()) end_now(0);
  if (own.started) detail::note_check_skipped(own.id, reason);
  throw detail::CheckSkipped{{}, std::string(reason)};
}

}  // namespace checkrun
