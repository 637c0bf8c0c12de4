// Reporting a run that stopped short: each crash with its failure text, the checks still running
// at an interrupt, and the note on the checks that did not run.
#include "runner/run/stop_report.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/fd_io.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/outcome_text.hpp"
#include "runner/run/interrupt.hpp"
#include "runner/run/schedule.hpp"

namespace checkrun {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = CheckOutcome::Kind;

// How long the report waits, once every crash recorded so far is reported, for more.
constexpr std::chrono::milliseconds CRASH_GRACE{20};

// Reports the check that crashed, as far as it is known, on the main thread: the crashed
// thread is stopped for good and is never joined. Its captured bytes go to the writer first (the
// console reports write them out at once, as for a check that ends the process through
// std::terminate); then the failure text goes to standard error; then the result is handled as
// a failure whose message names the signal.
IoResult report_crash(const CrashRecord& crash, const CheckDescriptor& check,
                      ResultHandler& results) {
  if (crash.terminated) {
    // The check's thread called std::terminate: its captured bytes and its failure text are out
    // already, and standard output is given up. What is left is the check's result, for the log
    // and the report files.
    return results.handle(CompletedCheck{
        crash.id, &check, CheckOutcome{Kind::FailedWithMessage, std::string(crash.message)},
        std::nullopt, std::string(crash.written_output)});
  }
  const std::string message = crash_message(crash);
  std::string captured = take_crashed_output(crash.buffer);
  // No other thread's direct output may land after this report.
  hold_direct_output();
  // A report that standard output cannot take still goes on to the failure text and the files.
  IoResult reported = results.crash_output(captured);
  const SourcePos pos{check.source_path, static_cast<std::uint32_t>(check.start_line),
                      static_cast<std::uint32_t>(check.start_col)};
  write_failure_text_of(check.name, crash.thread_id, pos, message, crash.stack, crash.interrupted);
  IoResult handled = results.handle(CompletedCheck{crash.id, &check,
                                                   CheckOutcome{Kind::FailedWithMessage, message},
                                                   std::nullopt, std::move(captured)});
  return reported ? handled : reported;
}

// Keeps the first failure of several steps, each of which is taken whatever came before.
void keep_first(IoResult& first, IoResult next) {
  if (first && !next) first = std::move(next);
}

}  // namespace

IoResult StopReport::crashes() {
  // No other thread's direct output may land after this report.
  hold_direct_output();
  std::size_t seen = 0;
  // The report goes on when standard output fails, so that the log and the report files get
  // every crashed check.
  IoResult reported;
  // After std::terminate, standard error holds the terminate's text and nothing after it.
  bool terminated = false;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) std::this_thread::sleep_for(CRASH_GRACE);
    for (std::vector<CrashRecord> records = crash_records(seen); !records.empty();
         records = crash_records(seen)) {
      seen += records.size();
      round = 0;
      for (const CrashRecord& crash : records) {
        terminated = terminated || crash.terminated;
        keep_first(reported, crash_one(crash));
      }
    }
  }
  if (!terminated) write_not_run_note();
  return reported;
}

IoResult StopReport::interrupt(int signal) {
  hold_direct_output();
  std::vector<std::pair<std::size_t, std::uint64_t>> order;
  for (const auto& [id, check] : running_) order.emplace_back(check.index, id);
  std::sort(order.begin(), order.end());
  const Clock::time_point now = Clock::now();
  IoResult reported;
  for (const auto& [index, id] : order) {
    const RunningCheck& check = *running_.find(id);
    const CheckDescriptor& descriptor = pending_[index].check;
    const std::string message = interrupt_message(signal, now - check.started);
    const std::string stack =
        running_stack_text(check, "\ncheck " + descriptor.name + " was " + message + "\n");
    // Nothing is left to tell the user when standard error itself fails.
    if (!stack.empty()) (void)write_all(STDERR_FILENO, stack);
    // Every check still running reaches the log and the report files, whatever standard
    // output took.
    keep_first(reported, results_.handle(CompletedCheck{
                             id, &descriptor, CheckOutcome{Kind::FailedWithMessage, message},
                             std::nullopt, take_crashed_output(check.buffer.get())}));
  }
  running_.clear();
  write_not_run_note();
  return reported;
}

IoResult StopReport::crash_one(const CrashRecord& crash) {
  if (running_.find(crash.id) == nullptr) {
    // A terminate's text is out already, written by the thread itself.
    if (crash.terminated) return {};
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
  return report_crash(own, pending_[check.index].check, results_);
}

// The checks that did not run to their end: those still running, then those never started,
// in run order.
void StopReport::write_not_run_note() {
  std::vector<std::size_t> unfinished;
  for (const auto& [id, check] : running_) unfinished.push_back(check.index);
  std::sort(unfinished.begin(), unfinished.end());
  for (std::size_t index = next_; index != pending_.size(); ++index) unfinished.push_back(index);
  std::vector<std::string_view> not_run;
  not_run.reserve(unfinished.size());
  for (const std::size_t index : unfinished) not_run.push_back(pending_[index].check.name);
  // Nothing is left to tell the user when standard error itself fails.
  if (const std::string note = not_run_note(not_run); !note.empty())
    (void)write_all(STDERR_FILENO, note);
}

}  // namespace checkrun
