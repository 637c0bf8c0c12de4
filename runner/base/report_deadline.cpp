// The report's deadline on standard output: a process-wide time, and a timer that interrupts
// the main thread's blocked write once it has passed.
#include "runner/base/report_deadline.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace checkrun {

namespace {

// No deadline until one is set.
constexpr std::int64_t NEVER = INT64_MAX;
// How often the main thread is interrupted once the deadline has passed, until its write gives
// up: a signal that came just before the write began is followed by the next.
constexpr long KICK_PERIOD_NS = 20'000'000;

std::atomic<std::int64_t> deadline{NEVER};
std::atomic<bool> timer_ready{false};
timer_t timer{};

static_assert(std::atomic<std::int64_t>::is_always_lock_free);

int kick_signal() { return SIGRTMAX - 3; }

// Does nothing: being delivered without SA_RESTART, it makes the blocked call return EINTR.
void on_kick(int /*signal*/) {}

}  // namespace

bool prepare_report_deadline() {
  static const bool ready = [] {
    struct sigaction previous {};
    const int signal = kick_signal();
    if (::sigaction(signal, nullptr, &previous) != 0) return false;
    if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) return false;
    struct sigaction action {};
    action.sa_handler = on_kick;
    action.sa_flags = 0;
    ::sigfillset(&action.sa_mask);
    if (::sigaction(signal, &action, nullptr) != 0) return false;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = ::gettid();
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return false;
    timer_ready.store(true, std::memory_order_release);
    return true;
  }();
  return ready;
}

std::int64_t monotonic_now_ns() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void give_up_report_output_at(std::int64_t at) noexcept {
  std::int64_t current = deadline.load();
  while (at < current && !deadline.compare_exchange_weak(current, at)) {
  }
  if (!timer_ready.load(std::memory_order_acquire)) return;
  const std::int64_t first = deadline.load();
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(first / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(first % 1'000'000'000);
  // An armed time of zero would disarm the timer.
  if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
  when.it_interval.tv_nsec = KICK_PERIOD_NS;
  (void)::timer_settime(timer, TIMER_ABSTIME, &when, nullptr);
}

void give_up_report_output() noexcept { give_up_report_output_at(monotonic_now_ns()); }

bool report_output_given_up() noexcept {
  const std::int64_t at = deadline.load(std::memory_order_relaxed);
  return at != NEVER && monotonic_now_ns() >= at;
}

IoResult write_report_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (report_output_given_up()) return std::unexpected(IoError::from_errno(EAGAIN));
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    if (n == 0) return std::unexpected(IoError::from_errno(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace checkrun
