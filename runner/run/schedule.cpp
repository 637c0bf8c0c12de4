// Running the planned checks: the launcher, the loop that launches, waits and hands results on,
// and the console run around it, in one schedule for one worker or many.
#include "runner/run/schedule.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/capture.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/outcome_text.hpp"
#include "runner/run/execution.hpp"
#include "runner/run/interrupt.hpp"
#include "runner/run/long_running_watch.hpp"
#include "runner/run/result_handler.hpp"
#include "runner/run/run_plan.hpp"
#include "runner/run/running_checks.hpp"
#include "runner/run/stop_report.hpp"
#include "runner/worker/crash_guard.hpp"
#include "runner/worker/result_channel.hpp"
#include "runner/worker/worker.hpp"

namespace checkrun {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = CheckOutcome::Kind;

// The wall clock as nanoseconds since the epoch, truncated to 64 bits.
std::expected<std::uint64_t, RunnerFailure> seed_from_wall_clock() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) {
    return std::unexpected(RunnerFailure{
        here(), "Failed to get system time: the clock is before 1970-01-01 00:00:00 UTC"});
  }
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

// The plan's checks in run order, each with its id, its place in the selected order.
std::vector<PendingCheck> pending_in_order(RunPlan&& plan) {
  std::vector<PendingCheck> pending;
  pending.reserve(plan.order.size());
  for (const std::size_t place : plan.order)
    pending.push_back(PendingCheck{place, std::move(plan.checks[place])});
  return pending;
}

// Starts checks: each on a worker of its own, or in place when the platform is out of threads,
// or not at all when it is to be ignored. Either way its result ends up in the channel. Workers
// share only the channel and the pending list (and their own copies of everything else), so
// they may outlive the launcher after a fail-fast stop.
class Launcher {
 public:
  Launcher(bool run_checks, CheckRunSettings run_settings, int refuse_thread_creation,
           PendingList pending)
      : run_checks_(run_checks),
        run_settings_(std::move(run_settings)),
        refuse_thread_creation_(refuse_thread_creation),
        pending_(std::move(pending)) {}

  std::size_t count() const { return pending_->size(); }
  const PendingCheck& at(std::size_t index) const { return (*pending_)[index]; }
  std::span<const PendingCheck> pending() const { return *pending_; }

  /// Launches the check at `index` of the pending list; its worker, or none when it ran here
  /// or was ignored; a failure when a worker could not be started for another reason than a
  /// lack of resources.
  std::expected<std::optional<WorkerThread>, RunnerFailure> launch(std::size_t index,
                                                                   const CaptureTarget& buffer) {
    const PendingCheck& p = at(index);
    if (!run_checks_ || p.check.ignore) {
      channel_->send(
          CompletedCheck{p.id, &p.check, CheckOutcome{Kind::Ignored, {}}, std::nullopt, {}});
      return std::nullopt;
    }
    // The name is the check's own, kept by the list for as long as the thread holds the list.
    auto worker = spawn_worker(
        WorkerName(p.check.name, std::shared_ptr<const void>(pending_, &p.check.name)),
        [channel = channel_, pending = pending_, index, settings = run_settings_,
         buffer]() mutable {
          run_on_worker((*pending)[index], settings, std::move(buffer), *channel);
        },
        refuse_thread_creation_);
    if (worker) return *worker;
    if (worker.error() != EAGAIN) {
      return std::unexpected(RunnerFailure{
          here(),
          "failed to spawn thread to run test: " + IoError::from_errno(worker.error()).describe()});
    }
    run_in_place(p, run_settings_, buffer, *channel_);
    return std::nullopt;
  }

  ResultChannel& channel() { return *channel_; }
  const ResultChannelPtr& shared_channel() const { return channel_; }

  /// A capture buffer for a check about to be launched, which the schedule keeps while the check
  /// runs; none without capture.
  CaptureTarget new_buffer() {
    if (!run_settings_.capture) return nullptr;
    if (spare_buffers_.empty()) return std::make_shared<CaptureBuffer>();
    CaptureTarget buffer = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
    return buffer;
  }

  /// Keeps the buffer of a handled check for the next launch when nothing else holds it any
  /// more (a thread the check started and left running still may); it is empty, its bytes taken.
  void recycle(CaptureTarget buffer) {
    if (buffer && buffer.use_count() == 1) spare_buffers_.push_back(std::move(buffer));
  }

  /// Whether the result of the check at `index`, once received, is final before its worker has
  /// ended: true when the worker had no exit work left when it sent the result.
  bool final_before_join(std::size_t index) const { return !at(index).exit_work_left; }

  /// Waits for the check's worker, if it had one, to end. A worker that ended abnormally after
  /// its check passed turns the pass into the after-success failure.
  static void join(const std::optional<WorkerThread>& worker, CompletedCheck& result) {
    if (!worker) return;
    if (join_worker(*worker) == WorkerEnd::Abnormal && result.outcome.kind == Kind::Passed) {
      result.outcome = CheckOutcome{Kind::FailedWithMessage, std::string(AFTER_SUCCESS_MESSAGE)};
    }
  }

 private:
  bool run_checks_;
  CheckRunSettings run_settings_;
  int refuse_thread_creation_;
  PendingList pending_;
  std::vector<CaptureTarget> spare_buffers_;  ///< empty buffers of handled checks
  // Never closed: workers still running after a fail-fast stop deliver into it unread.
  ResultChannelPtr channel_ = std::make_shared<ResultChannel>();
};

// Runs every pending check with at most `threads` in flight: launches until that many run,
// waits for the next result (warning about long runners meanwhile), joins its worker and hands
// the result on, in completion order. True when fail-fast, a crashed check or an interrupt
// ended the run early.
std::expected<bool, RunError> run_schedule(Launcher& launcher, LongRunningWatch& watch,
                                           ResultHandler& results, ReportWriter& writer,
                                           std::size_t threads, bool fail_fast) {
  RunningChecks running(std::min(threads, launcher.count()));
  const auto find_running = [&running](std::uint64_t id) -> const RunningCheck* {
    return running.find(id);
  };
  // Workers whose results were final when they arrived. They are joined after the next launch,
  // by which time they have ended, so that the main thread does not sleep until they do.
  std::vector<WorkerThread> ended;
  ended.reserve(std::min(threads, launcher.count()));
  const auto join_ended = [&ended] {
    for (const WorkerThread& worker : ended) join_worker(worker);
    ended.clear();
  };
  // A stop on an error leaves the ended workers not yet joined as it leaves the running ones.
  struct LeaveEnded {
    std::vector<WorkerThread>& workers;
    ~LeaveEnded() {
      for (const WorkerThread& worker : workers) leave_running(worker);
    }
  } leave_ended{ended};
  ResultChannel& channel = launcher.channel();
  // The first I/O error of the writer or the log file. It stops the run at once, unless an
  // interrupt or a crash has come: the results that came before it and the stop report are still
  // handled, so that the log and the report files hold every result; the error is given back
  // after them.
  std::optional<IoError> io_failure;
  const auto stops_now = [&io_failure](IoResult written) {
    if (written) return false;
    if (!io_failure) io_failure = std::move(written.error());
    return interrupt_signal() == 0 && !crash_record();
  };
  const auto outcome = [&io_failure](bool stopped_early) -> std::expected<bool, RunError> {
    if (io_failure) return std::unexpected(std::move(*io_failure));
    return stopped_early;
  };
  std::size_t next = 0;
  while (next != launcher.count() || !running.empty()) {
    // Nothing new starts once the run is interrupted, or once a write failed.
    while (running.size() < threads && next != launcher.count() && interrupt_signal() == 0 &&
           !io_failure) {
      const std::size_t index = next;
      const PendingCheck& p = launcher.at(index);
      const std::optional<Clock::time_point> deadline = watch.deadline_from_now();
      if (stops_now(writer.check_started(p.check))) return outcome(true);
      // Not launched: the stop report names it among the checks that did not run.
      if (io_failure) break;
      ++next;
      CaptureTarget buffer = launcher.new_buffer();
      const Clock::time_point started = Clock::now();
      auto worker = launcher.launch(index, buffer);
      if (!worker) return std::unexpected(std::move(worker.error()));
      running.add(p.id, RunningCheck{index, std::move(*worker), std::move(buffer), started});
      watch.watch(p.id, p.check, deadline);
    }
    join_ended();

    std::optional<CompletedCheck> result;
    while (!result && !channel.alert_due()) {
      const std::optional<Clock::time_point> due = watch.next();
      if (!due) {
        result = channel.receive();
        break;
      }
      result = channel.receive_until(*due);
      if (stops_now(watch.warn_due(writer, find_running))) return outcome(true);
    }

    if (!result) {
      // The alert: a check crashed, or the run was interrupted. Checks still running are not
      // waited for.
      StopReport stop(launcher.pending(), results, running, next);
      (void)stops_now(crash_record() ? stop.crashes() : stop.interrupt(interrupt_signal()));
      return outcome(true);
    }
    RunningCheck finished = running.take(result->id);
    const std::size_t index = finished.index;
    const std::optional<WorkerThread>& worker = finished.worker;
    // With one worker the run stays strictly one check after the other.
    if (worker && threads > 1 && launcher.final_before_join(index)) {
      ended.push_back(*worker);
    } else {
      Launcher::join(worker, *result);
    }
    launcher.recycle(std::move(finished.buffer));
    const bool failed = result->outcome.is_failure();
    if (stops_now(results.handle(std::move(*result)))) return outcome(true);
    if (fail_fast && failed) {
      // Workers still running are left running; the ones that have ended are joined.
      join_ended();
      return outcome(true);
    }
  }
  join_ended();
  return outcome(false);
}

// The console run of the checks `plan_checks` plans for the given settings.
template <class PlanChecks>
std::expected<bool, RunError> run_planned(const RunnerOptions& options, PlanChecks plan_checks,
                                          ReportWriter& writer, LogFile* log,
                                          const ScheduleSettings& schedule) {
  RunTally tally;
  const Clock::time_point suite_start = Clock::now();

  std::optional<std::uint64_t> seed = options.shuffle_seed;
  if (!seed && options.shuffle) {
    auto from_clock = seed_from_wall_clock();
    if (!from_clock) return std::unexpected(std::move(from_clock.error()));
    seed = *from_clock;
  }
  RunPlan plan = plan_checks(PlanSettings{schedule.shard, seed});
  tally.filtered_out = plan.filtered_out;
  tally.total = plan.checks.size();
  // Every result is kept until the report ends: one block, reserved here.
  tally.results.reserve(plan.checks.size());
  if (auto r = writer.begin_run(plan.checks.size(), seed); !r) {
    // A report file is still made whole, of no results.
    (void)writer.end_stopped_run(tally);
    return std::unexpected(std::move(r.error()));
  }

  Launcher launcher(options.run_checks, CheckRunSettings{!options.nocapture, options.time_options},
                    schedule.presets.refuse_thread_creation,
                    std::make_shared<std::vector<PendingCheck>>(pending_in_order(std::move(plan))));
  LongRunningWatch watch(schedule.threads > 1, schedule.presets.long_running_period,
                         launcher.count());
  ResultHandler results(writer, log, tally);
  alert_on_interrupt(launcher.shared_channel());
  const auto stopped_early = [&] {
    const CrashWatch crash_watch(launcher.channel());
    return run_schedule(launcher, watch, results, writer, schedule.threads, options.fail_fast);
  }();
  if (!stopped_early) {
    // A report file is still made whole from the results handled so far.
    if (std::holds_alternative<IoError>(stopped_early.error())) (void)writer.end_stopped_run(tally);
    return std::unexpected(std::move(stopped_early.error()));
  }

  tally.suite_time =
      SuiteTime{std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - suite_start)};
  if (!*stopped_early &&
      tally.passed + tally.failed + tally.ignored + tally.measured != tally.total) {
    return std::unexpected(RunnerFailure{
        here(),
        "assertion failed: tally.passed + tally.failed + tally.ignored + tally.measured == "
        "tally.total"});
  }
  auto finished = writer.end_run(tally);
  if (!finished) return std::unexpected(std::move(finished.error()));
  return *finished;
}

}  // namespace

std::expected<bool, RunError> run_console(const RunnerOptions& options,
                                          std::span<const CheckDescriptor> registry,
                                          ReportWriter& writer, LogFile* log,
                                          const ScheduleSettings& schedule) {
  return run_planned(
      options, [&](const PlanSettings& settings) { return plan_run(options, registry, settings); },
      writer, log, schedule);
}

std::expected<bool, RunError> run_console(const RunnerOptions& options,
                                          std::vector<CheckDescriptor>&& registry,
                                          ReportWriter& writer, LogFile* log,
                                          const ScheduleSettings& schedule) {
  return run_planned(
      options,
      [&](const PlanSettings& settings) {
        return plan_run(options, std::move(registry), settings);
      },
      writer, log, schedule);
}

}  // namespace checkrun
