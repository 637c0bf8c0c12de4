// Running the selected checks: the sequential and the concurrent schedule.
#include "runner/run/schedule.hpp"

#include <cxxabi.h>

#include <cerrno>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/check/capture.hpp"
#include "runner/base/source_pos.hpp"
#include "runner/check/failure.hpp"
#include "runner/run/result_channel.hpp"
#include "runner/report/time_limits.hpp"
#include "runner/run/selection.hpp"
#include "runner/run/worker.hpp"

namespace checkrun {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = CheckOutcome::Kind;

// Calls the check's entry; true when it came back. An assertion that tripped has already
// written its failure text; any other exception gets one here, since nothing else would say
// why the check failed.
bool call_entry(const CheckDescriptor& check) {
  const SourcePos pos{check.source_path, static_cast<std::uint32_t>(check.start_line),
                      static_cast<std::uint32_t>(check.start_col)};
  try {
    check.entry();
    return true;
  } catch (const CheckFailure&) {
    return false;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must unwind to its end
  } catch (...) {
    write_failure_text(pos, "check threw an exception of type " + current_exception_text());
    return false;
  }
}

CheckOutcome classify(const CheckDescriptor& check, bool returned,
                      const std::optional<CheckTime>& time,
                      const std::optional<TimeOptions>& time_options) {
  CheckOutcome outcome;
  if (check.should_fail == ShouldFail::No) {
    outcome.kind = returned ? Kind::Passed : Kind::Failed;
  } else {
    // A check declared to fail passes by failing.
    outcome = returned ? CheckOutcome{Kind::FailedWithMessage, "check did not fail as expected"}
                       : CheckOutcome{Kind::Passed, {}};
  }
  if (outcome.kind == Kind::Passed && time_options && time_options->ensure && time &&
      time->duration >= limits_for(*time_options, check.kind).critical) {
    outcome.kind = Kind::TimeLimitExceeded;
  }
  return outcome;
}

// The wall clock as nanoseconds since the epoch, truncated to 64 bits.
std::uint64_t seed_from_wall_clock() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) {
    fail_main(here(), "Failed to get system time: the clock is before 1970-01-01 00:00:00 UTC");
  }
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

// A check waiting to be launched, with its position in the selection before any shuffle.
struct PendingCheck {
  std::uint64_t id = 0;
  CheckDescriptor check;
};

// The checks of a run in launch order. Workers share it, each reading only its own entry, so
// that no worker copies its descriptor; after a fail-fast stop they may outlive the schedule.
using PendingList = std::shared_ptr<std::vector<PendingCheck>>;

std::vector<PendingCheck> number_and_order(std::vector<CheckDescriptor> selected,
                                           std::optional<std::uint64_t> seed) {
  std::vector<PendingCheck> pending;
  pending.reserve(selected.size());
  if (!seed) {
    for (std::uint64_t i = 0; i < selected.size(); ++i)
      pending.push_back(PendingCheck{i, std::move(selected[i])});
    return pending;
  }
  // Ids follow the selected order; the shuffle permutes descriptors, so each id is found
  // again by name (equal names keep their relative order).
  std::map<std::string, std::deque<std::uint64_t>> ids_by_name;
  for (std::uint64_t i = 0; i < selected.size(); ++i) ids_by_name[selected[i].name].push_back(i);
  shuffle_checks(*seed, selected);
  for (CheckDescriptor& check : selected) {
    auto& ids = ids_by_name[check.name];
    const std::uint64_t id = ids.front();
    ids.pop_front();
    pending.push_back(PendingCheck{id, std::move(check)});
  }
  return pending;
}

// Runs one check on the calling thread; the result carries no descriptor.
CompletedCheck run_check_bare(std::uint64_t id, const CheckDescriptor& check,
                              const CheckRunSettings& settings) {
  CaptureTarget buffer;
  CaptureTarget previous;
  if (settings.capture) {
    buffer = std::make_shared<CaptureBuffer>();
    previous = set_capture(buffer);
  }
  const bool timed = settings.time_options.has_value();
  const Clock::time_point start = timed ? Clock::now() : Clock::time_point{};
  const bool returned = call_entry(check);
  std::optional<CheckTime> time;
  if (timed)
    time = CheckTime{std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start)};
  if (settings.capture) set_capture(std::move(previous));

  CompletedCheck result{id, {}, classify(check, returned, time, settings.time_options), time, {}};
  if (buffer) result.captured = buffer->take();
  return result;
}

// One run's scheduling state; lives on the main thread. Workers share only the channel and the
// pending list (and their own copies of everything else), so they may outlive this object after
// a fail-fast stop.
class Schedule {
 public:
  Schedule(const RunnerOptions& options, ReportWriter& writer, LogFile* log, RunTally& tally,
           const ScheduleSettings& settings, PendingList pending)
      : options_(options),
        writer_(writer),
        log_(log),
        tally_(tally),
        settings_(settings),
        run_settings_{!options.nocapture, options.time_options},
        pending_(std::move(pending)) {}

  /// Runs every pending check; true when fail-fast ended the schedule early.
  std::expected<bool, IoError> run() {
    return settings_.threads <= 1 ? run_sequential() : run_concurrent();
  }

 private:
  std::expected<bool, IoError> run_sequential() {
    for (std::size_t index = 0; index < pending_->size(); ++index) {
      if (auto r = writer_.check_started((*pending_)[index].check); !r)
        return std::unexpected(r.error());
      const std::optional<WorkerThread> worker = launch(index);
      CompletedCheck result = channel_->receive();
      if (worker) join(*worker, result);
      const bool failed = result.outcome.is_failure();
      if (auto r = handle(std::move(result), index); !r) return std::unexpected(r.error());
      if (options_.fail_fast && failed) return true;
    }
    return false;
  }

  std::expected<bool, IoError> run_concurrent() {
    struct Deadline {
      std::uint64_t id;
      const CheckDescriptor* check;  // into the pending list, read only while the check runs
      Clock::time_point at;
    };
    struct Running {
      std::size_t index;  // into the pending list
      std::optional<WorkerThread> worker;
    };
    std::deque<Deadline> deadlines;
    std::map<std::uint64_t, Running> running;
    std::size_t in_flight = 0;
    std::size_t next = 0;
    const std::size_t count = pending_->size();

    while (next != count || in_flight > 0) {
      while (in_flight < settings_.threads && next != count) {
        const std::size_t index = next++;
        const PendingCheck& p = (*pending_)[index];
        const Clock::time_point deadline = Clock::now() + settings_.long_running_period;
        if (auto r = writer_.check_started(p.check); !r) return std::unexpected(r.error());
        running.emplace(p.id, Running{index, launch(index)});
        deadlines.push_back(Deadline{p.id, &p.check, deadline});
        ++in_flight;
      }

      std::optional<CompletedCheck> result;
      while (!result) {
        if (deadlines.empty()) {
          result = channel_->receive();
          break;
        }
        result = channel_->receive_until(deadlines.front().at);
        const Clock::time_point now = Clock::now();
        while (!deadlines.empty() && deadlines.front().at <= now) {
          const Deadline due = deadlines.front();
          deadlines.pop_front();
          if (!running.contains(due.id)) continue;  // already handled
          if (auto r = writer_.check_running_long(*due.check); !r)
            return std::unexpected(r.error());
        }
      }

      const auto entry = running.find(result->id);
      const Running launched = entry->second;
      running.erase(entry);
      if (launched.worker) join(*launched.worker, *result);
      const bool failed = result->outcome.is_failure();
      if (auto r = handle(std::move(*result), launched.index); !r)
        return std::unexpected(r.error());
      --in_flight;
      if (options_.fail_fast && failed) return true;
    }
    return false;
  }

  // Starts the check on a worker, or runs it on this thread when the platform is out of
  // threads; either way its result ends up in the channel. No worker when it ran here.
  std::optional<WorkerThread> launch(std::size_t index) {
    const PendingCheck& p = (*pending_)[index];
    if (!options_.run_checks || p.check.ignore) {
      channel_->send(CompletedCheck{p.id, {}, CheckOutcome{Kind::Ignored, {}}, std::nullopt, {}});
      return std::nullopt;
    }
    auto worker = spawn_worker(
        p.check.name,
        [channel = channel_, pending = pending_, index, settings = run_settings_] {
          const PendingCheck& own = (*pending)[index];
          channel->send(run_check_bare(own.id, own.check, settings));
        },
        settings_.refuse_thread_creation);
    if (worker) return *worker;
    if (worker.error() != EAGAIN) {
      fail_main(here(), "failed to spawn thread to run test: " +
                            IoError::from_errno(worker.error()).describe());
    }
    channel_->send(run_check_bare(p.id, p.check, run_settings_));
    // Nothing is joined for a check run here, so a failure of its exit work changes nothing.
    run_worker_exit_work();
    return std::nullopt;
  }

  static void join(WorkerThread worker, CompletedCheck& result) {
    if (join_worker(worker) == WorkerEnd::Abnormal && result.outcome.kind == Kind::Passed) {
      result.outcome = CheckOutcome{Kind::FailedWithMessage, std::string(AFTER_SUCCESS_MESSAGE)};
    }
  }

  // Handles the result of the check at `index` of the pending list. Its worker has been joined
  // (or it had none), so nothing reads that entry any more: the descriptor moves to the tally.
  IoResult handle(CompletedCheck result, std::size_t index) {
    result.descriptor = std::move((*pending_)[index].check);
    if (log_ != nullptr) {
      if (auto r =
              log_->write_line(result_log_line(result.descriptor, result.outcome, result.time));
          !r) {
        return r;
      }
    }
    if (auto r = writer_.check_finished(result.descriptor, result.outcome, result.time,
                                        result.captured, tally_);
        !r) {
      return r;
    }
    count_result(tally_, std::move(result));
    return {};
  }

  const RunnerOptions& options_;
  ReportWriter& writer_;
  LogFile* log_;
  RunTally& tally_;
  ScheduleSettings settings_;
  CheckRunSettings run_settings_;
  PendingList pending_;
  // Never closed: workers still running after a fail-fast stop deliver into it unread.
  ResultChannelPtr channel_ = std::make_shared<ResultChannel>();
};

}  // namespace

CompletedCheck run_check(std::uint64_t id, const CheckDescriptor& check,
                         const CheckRunSettings& settings) {
  CompletedCheck result = run_check_bare(id, check, settings);
  result.descriptor = check;
  return result;
}

void count_result(RunTally& tally, CompletedCheck result) {
  CheckWithOutput entry{std::move(result.descriptor), std::move(result.captured)};
  switch (result.outcome.kind) {
    case Kind::Passed:
      ++tally.passed;
      tally.successes.push_back(std::move(entry));
      break;
    case Kind::Failed:
      ++tally.failed;
      tally.failures.push_back(std::move(entry));
      break;
    case Kind::FailedWithMessage:
      ++tally.failed;
      entry.second += "note: " + result.outcome.message;
      tally.failures.push_back(std::move(entry));
      break;
    case Kind::Ignored:
      ++tally.ignored;
      tally.ignored_list.push_back(std::move(entry));
      break;
    case Kind::BenchSamples:
      ++tally.measured;
      tally.metrics[entry.first.name] = {0.0, 0.0};
      break;
    case Kind::TimeLimitExceeded:
      ++tally.failed;
      tally.time_failures.push_back(std::move(entry));
      break;
  }
}

std::expected<bool, IoError> run_console(const RunnerOptions& options,
                                         std::span<const CheckDescriptor> registry,
                                         ReportWriter& writer, LogFile* log,
                                         const ScheduleSettings& schedule) {
  RunTally tally;
  tally.show_output = options.show_output;
  tally.abort_mode = options.abort_mode;
  const Clock::time_point suite_start = Clock::now();

  std::vector<CheckDescriptor> selected = select_checks(options, registry);
  if (!options.run_benches) {
    for (CheckDescriptor& check : selected) check.bench = false;
  }
  tally.filtered_out = registry.size() - selected.size();

  std::optional<std::uint64_t> seed = options.shuffle_seed;
  if (!seed && options.shuffle) seed = seed_from_wall_clock();

  tally.total = selected.size();
  if (auto r = writer.begin_run(selected.size(), seed); !r) return std::unexpected(r.error());

  Schedule run(options, writer, log, tally, schedule,
               std::make_shared<std::vector<PendingCheck>>(
                   number_and_order(std::move(selected), seed)));
  const auto stopped_early = run.run();
  if (!stopped_early) return std::unexpected(stopped_early.error());

  tally.suite_time =
      SuiteTime{std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - suite_start)};
  if (!*stopped_early &&
      tally.passed + tally.failed + tally.ignored + tally.measured != tally.total) {
    fail_main(here(),
              "assertion failed: tally.passed + tally.failed + tally.ignored + tally.measured == "
              "tally.total");
  }
  return writer.end_run(tally);
}

}  // namespace checkrun
