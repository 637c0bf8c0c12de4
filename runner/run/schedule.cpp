// Running the selected checks: launching, long-running warnings and result handling, in one
// schedule for one worker or many.
#include "runner/run/schedule.hpp"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <checkrun/checkrun.hpp>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner/base/fd_io.hpp"
#include "runner/check/backtrace.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/failure.hpp"
#include "runner/run/execution.hpp"
#include "runner/run/interrupt.hpp"
#include "runner/run/run_plan.hpp"
#include "runner/worker/crash_guard.hpp"
#include "runner/worker/result_channel.hpp"
#include "runner/worker/stack_snapshot.hpp"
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

// A check waiting to be launched, with its position in the selection before any shuffle.
struct PendingCheck {
  std::uint64_t id = 0;
  CheckDescriptor check;
  // Set by the check's worker before it sends the result (the channel orders the two): whether
  // the worker still has exit work to run, which can turn the result into a failure.
  bool exit_work_left = false;
};

// The checks of a run in launch order. Workers share it, each reading only its own entry, so
// that no worker copies its descriptor; after a fail-fast stop they may outlive the schedule.
using PendingList = std::shared_ptr<std::vector<PendingCheck>>;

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
          PendingCheck& own = (*pending)[index];
          // The buffer goes with the check: once the result is sent, this worker holds none of it.
          CompletedCheck result = run_check(own.id, own.check, settings, std::move(buffer));
          own.exit_work_left = has_worker_exit_work();
          channel->send(std::move(result));
        },
        refuse_thread_creation_);
    if (worker) return *worker;
    if (worker.error() != EAGAIN) {
      return std::unexpected(RunnerFailure{
          here(),
          "failed to spawn thread to run test: " + IoError::from_errno(worker.error()).describe()});
    }
    channel_->send(run_check(p.id, p.check, run_settings_, buffer));
    // Nothing is joined for a check run here, so a failure of its exit work changes nothing.
    run_worker_exit_work();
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

// A launched check whose result has not yet been handled.
struct RunningCheck {
  std::size_t index = 0;               ///< its place in the launcher's pending list
  std::optional<WorkerThread> worker;  ///< its worker; none when it ran in place
  CaptureTarget buffer;                ///< where its printing goes; none without capture
  Clock::time_point started;           ///< when it was launched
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

// The current stack of a running check's worker as a backtrace block in the process's style,
// under `header`, for standard error; nothing while backtraces are off.
std::string running_stack_text(const RunningCheck& check, const std::string& header) {
  const BacktraceStyle style = backtrace_style();
  if (style == BacktraceStyle::Off) return {};
  std::optional<StackSnapshot> snapshot;
  if (check.worker) snapshot = snapshot_stack(check.worker->thread);
  if (!snapshot) return header + "stack backtrace: not available\n";
  return header + recorded_backtrace(snapshot->pcs, snapshot->interrupted, style);
}

// The long-running warnings: one deadline per launched check, in launch order, each warned
// about once when it passes while its check is still running. Off with a single worker.
class LongRunningWatch {
 public:
  /// Watches at most `count` checks.
  LongRunningWatch(bool on, std::chrono::nanoseconds period, std::size_t count)
      : on_(on), period_(period) {
    if (on_) deadlines_.reserve(count);
  }

  /// The deadline of a check about to be launched, read before it is reported started.
  std::optional<Clock::time_point> deadline_from_now() const {
    if (!on_) return std::nullopt;
    return Clock::now() + period_;
  }

  /// Watches a launched check; `check` is read only while the check runs.
  void watch(std::uint64_t id, const CheckDescriptor& check,
             std::optional<Clock::time_point> deadline) {
    if (deadline) deadlines_.push_back(Deadline{id, &check, *deadline});
  }

  /// The earliest deadline still waiting, if any.
  std::optional<Clock::time_point> next() const {
    if (first_ == deadlines_.size()) return std::nullopt;
    return deadlines_[first_].at;
  }

  /// Warns about every check whose deadline has passed and that is still running; the
  /// deadlines of checks already handled are dropped without a word. While backtraces are on,
  /// the warned check's current stack follows on standard error.
  template <class FindRunning>
  IoResult warn_due(ReportWriter& writer, FindRunning find_running) {
    const Clock::time_point now = Clock::now();
    while (first_ != deadlines_.size() && deadlines_[first_].at <= now) {
      const Deadline due = deadlines_[first_++];
      const RunningCheck* const running = find_running(due.id);
      if (running == nullptr) continue;
      if (auto r = writer.check_running_long(*due.check); !r) return r;
      const std::string stack = running_stack_text(
          *running, "\ncheck " + due.check->name + " has been running for over 60 seconds\n");
      // Nothing is left to tell the user when standard error itself fails.
      if (!stack.empty()) (void)write_all(STDERR_FILENO, stack);
    }
    return {};
  }

 private:
  struct Deadline {
    std::uint64_t id;
    const CheckDescriptor* check;
    Clock::time_point at;
  };

  bool on_;
  std::chrono::nanoseconds period_;
  // In launch order, one block for the run; those before first_ are done with.
  std::vector<Deadline> deadlines_;
  std::size_t first_ = 0;
};

// What becomes of a check's result on the main thread, in this order: its log line, its report
// and its count.
class ResultHandler {
 public:
  ResultHandler(ReportWriter& writer, LogFile* log, RunTally& tally)
      : writer_(writer), log_(log), tally_(tally) {}

  IoResult end_line_in_progress() { return writer_.end_line_in_progress(); }

  /// The check of a result already handled, by id; null when there is none.
  const CheckDescriptor* handled(std::uint64_t id) const {
    for (const CompletedCheck& result : tally_.results) {
      if (result.id == id) return result.descriptor;
    }
    return nullptr;
  }

  IoResult handle(CompletedCheck&& result) {
    if (log_ != nullptr) {
      if (auto r =
              log_->write_line(result_log_line(*result.descriptor, result.outcome, result.time));
          !r) {
        return r;
      }
    }
    if (auto r = writer_.check_finished(*result.descriptor, result.outcome, result.time,
                                        result.captured, tally_);
        !r) {
      return r;
    }
    tally_.count(std::move(result));
    return {};
  }

 private:
  ReportWriter& writer_;
  LogFile* log_;
  RunTally& tally_;
};

// Reports the check that crashed, as far as it is known, on the main thread: the crashed
// thread is stopped for good and is never joined. With `raw_output` its captured bytes go to
// standard output first, as for a check that ends the process through std::terminate; then the
// failure text goes to standard error; then the result is handled as a failure whose message
// names the signal.
IoResult report_crash(const CrashRecord& crash, const CheckDescriptor& check,
                      ResultHandler& results, bool raw_output) {
  const std::string message = crash_message(crash);
  std::string captured = take_crashed_output(crash.buffer);
  // No other thread's direct output may land after this report.
  hold_direct_output();
  if (raw_output && !captured.empty()) {
    // Before the check's line, never inside it.
    if (auto r = results.end_line_in_progress(); !r) return r;
    (void)write_all(STDOUT_FILENO, captured);
  }
  const SourcePos pos{check.source_path, static_cast<std::uint32_t>(check.start_line),
                      static_cast<std::uint32_t>(check.start_col)};
  write_failure_text_of(check.name, crash.thread_id, pos, message, crash.stack, crash.interrupted);
  return results.handle(CompletedCheck{crash.id, &check,
                                       CheckOutcome{Kind::FailedWithMessage, message}, std::nullopt,
                                       std::move(captured)});
}

// The checks of a run that stopped short (a crash, an interrupt), on the main thread.
class StopReport {
 public:
  StopReport(Launcher& launcher, ResultHandler& results, RunningChecks& running, std::size_t next)
      : launcher_(launcher), results_(results), running_(running), next_(next) {}

  /// Reports every crash recorded, in the order they were recorded, each crashed check once;
  /// then the note on the checks that did not run. Crashes that come while this report is
  /// written are reported too, and so are those that come just after (a short wait catches the
  /// crashes of checks that fail together).
  IoResult crashes(bool raw_output) {
    // No other thread's direct output may land after this report.
    hold_direct_output();
    std::size_t seen = 0;
    for (int round = 0; round < 2; ++round) {
      if (round == 1) std::this_thread::sleep_for(CRASH_GRACE);
      for (std::vector<CrashRecord> records = crash_records(seen); !records.empty();
           records = crash_records(seen)) {
        seen += records.size();
        round = 0;
        for (const CrashRecord& crash : records) {
          if (auto r = crash_one(crash, raw_output); !r) return r;
        }
      }
    }
    write_not_run_note();
    return {};
  }

  /// Reports the checks still running as failed by the interrupt `signal`, in run order, each
  /// with its current stack on standard error while backtraces are on; then the note on the
  /// checks never started.
  IoResult interrupt(int signal) {
    hold_direct_output();
    std::vector<std::pair<std::size_t, std::uint64_t>> order;
    for (const auto& [id, check] : running_) order.emplace_back(check.index, id);
    std::sort(order.begin(), order.end());
    const Clock::time_point now = Clock::now();
    for (const auto& [index, id] : order) {
      const RunningCheck& check = *running_.find(id);
      const CheckDescriptor& descriptor = launcher_.at(index).check;
      const std::string message = interrupt_message(signal, now - check.started);
      const std::string stack =
          running_stack_text(check, "\ncheck " + descriptor.name + " was " + message + "\n");
      // Nothing is left to tell the user when standard error itself fails.
      if (!stack.empty()) (void)write_all(STDERR_FILENO, stack);
      if (auto r = results_.handle(
              CompletedCheck{id, &descriptor, CheckOutcome{Kind::FailedWithMessage, message},
                             std::nullopt, take_crashed_output(check.buffer.get())});
          !r) {
        return r;
      }
    }
    running_.clear();
    write_not_run_note();
    return {};
  }

 private:
  // How long the report waits, once every crash recorded so far is reported, for more.
  static constexpr std::chrono::milliseconds CRASH_GRACE{20};

  IoResult crash_one(const CrashRecord& crash, bool raw_output) {
    if (running_.find(crash.id) == nullptr) {
      // Another thread of a check already reported crashed (the check itself was reported with
      // the first crash, or had ended before): its failure text stands on its own.
      const CheckDescriptor* const check = results_.handled(crash.id);
      const std::string name = check != nullptr ? check->name : std::string("<unknown>");
      const SourcePos pos =
          check != nullptr
              ? SourcePos{check->source_path, static_cast<std::uint32_t>(check->start_line),
                          static_cast<std::uint32_t>(check->start_col)}
              : here();
      write_failure_text_of(name, crash.thread_id, pos, crash_message(crash), crash.stack,
                            crash.interrupted);
      return {};
    }
    const RunningCheck check = running_.take(crash.id);
    CrashRecord own = crash;
    own.buffer = check.buffer.get();
    return report_crash(own, launcher_.at(check.index).check, results_, raw_output);
  }

  // The checks that did not run to their end: those still running, then those never started,
  // in run order.
  void write_not_run_note() {
    std::vector<std::size_t> unfinished;
    for (const auto& [id, check] : running_) unfinished.push_back(check.index);
    std::sort(unfinished.begin(), unfinished.end());
    for (std::size_t index = next_; index != launcher_.count(); ++index)
      unfinished.push_back(index);
    std::vector<std::string_view> not_run;
    not_run.reserve(unfinished.size());
    for (const std::size_t index : unfinished) not_run.push_back(launcher_.at(index).check.name);
    // Nothing is left to tell the user when standard error itself fails.
    if (const std::string note = not_run_note(not_run); !note.empty())
      (void)write_all(STDERR_FILENO, note);
  }

  Launcher& launcher_;
  ResultHandler& results_;
  RunningChecks& running_;
  std::size_t next_;
};

// Runs every pending check with at most `threads` in flight: launches until that many run,
// waits for the next result (warning about long runners meanwhile), joins its worker and hands
// the result on, in completion order. True when fail-fast, a crashed check or an interrupt
// ended the run early.
std::expected<bool, RunError> run_schedule(Launcher& launcher, LongRunningWatch& watch,
                                           ResultHandler& results, ReportWriter& writer,
                                           std::size_t threads, bool fail_fast,
                                           bool raw_output_on_crash) {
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
  std::size_t next = 0;
  while (next != launcher.count() || !running.empty()) {
    // Nothing new starts once the run is interrupted.
    while (running.size() < threads && next != launcher.count() && interrupt_signal() == 0) {
      const std::size_t index = next++;
      const PendingCheck& p = launcher.at(index);
      const std::optional<Clock::time_point> deadline = watch.deadline_from_now();
      if (auto r = writer.check_started(p.check); !r) return std::unexpected(r.error());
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
      if (auto r = watch.warn_due(writer, find_running); !r) return std::unexpected(r.error());
    }

    if (!result) {
      // The alert: a check crashed, or the run was interrupted. Checks still running are not
      // waited for.
      StopReport stop(launcher, results, running, next);
      const IoResult reported =
          crash_record() ? stop.crashes(raw_output_on_crash) : stop.interrupt(interrupt_signal());
      if (!reported) return std::unexpected(reported.error());
      return true;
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
    if (auto r = results.handle(std::move(*result)); !r) return std::unexpected(r.error());
    if (fail_fast && failed) {
      // Workers still running are left running; the ones that have ended are joined.
      join_ended();
      return true;
    }
  }
  join_ended();
  return false;
}

}  // namespace

std::string not_run_note(const std::vector<std::string_view>& names) {
  if (names.empty()) return {};
  constexpr std::size_t SHOWN = 10;
  std::string note = "note: " + std::to_string(names.size()) +
                     (names.size() == 1 ? " check did not run: " : " checks did not run: ");
  for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) {
    if (i > 0) note += ", ";
    note += names[i];
  }
  if (names.size() > SHOWN) note += " and " + std::to_string(names.size() - SHOWN) + " more";
  note += '\n';
  return note;
}

namespace {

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
  if (auto r = writer.begin_run(plan.checks.size(), seed); !r) return std::unexpected(r.error());

  Launcher launcher(options.run_checks, CheckRunSettings{!options.nocapture, options.time_options},
                    schedule.presets.refuse_thread_creation,
                    std::make_shared<std::vector<PendingCheck>>(pending_in_order(std::move(plan))));
  LongRunningWatch watch(schedule.threads > 1, schedule.presets.long_running_period,
                         launcher.count());
  ResultHandler results(writer, log, tally);
  alert_on_interrupt(launcher.shared_channel());
  const auto stopped_early = [&] {
    const CrashWatch crash_watch(launcher.channel());
    return run_schedule(launcher, watch, results, writer, schedule.threads, options.fail_fast,
                        schedule.raw_crash_output);
  }();
  if (!stopped_early) return std::unexpected(std::move(stopped_early.error()));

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
