// Running one check: calling it, timing it and classifying its outcome, on a worker or in place.
#include "runner/run/execution.hpp"

#include <cxxabi.h>

#include <chrono>
#include <memory>
#include <utility>

#include "runner/check/c_stdio_capture.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/check_thread.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/memory_reserve.hpp"
#include "runner/check/outcome_text.hpp"
#include "runner/check/section.hpp"
#include "runner/check/skip.hpp"
#include "runner/worker/crash_guard.hpp"
#include "runner/worker/worker.hpp"

namespace checkrun {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = CheckOutcome::Kind;

// Calls the check's entry once and says how it ended. An assertion that tripped has already
// written its failure text; any other exception gets one here, since nothing else would say
// why the check failed (naming the section it left). A skip leaves its reason in
// `skip_reason`. An allocation that fails in the check is the check's; one that fails here
// afterwards may use the memory reserve, as the check may hold all there is.
CheckEnd call_entry_once(const CheckDescriptor& check, SectionRuns& sections,
                         std::string& skip_reason) {
  const SourcePos pos{check.source_path, static_cast<std::uint32_t>(check.start_line),
                      static_cast<std::uint32_t>(check.start_col)};
  try {
    const CheckCodeScope check_code;
    if (check.case_entry != nullptr) {
      check.case_entry(check.case_index);
    } else {
      check.entry();
    }
    return CheckEnd::Returned;
  } catch (detail::CheckSkipped& skipped) {
    skip_reason = std::move(skipped.reason);
    return CheckEnd::Skipped;
  } catch (const detail::CheckFailure&) {
    return CheckEnd::Failed;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must unwind to its end
  } catch (...) {
    sections.show_unwound_path();
    write_failure_text(pos, "check threw an exception of type " + current_exception_text());
    return CheckEnd::Failed;
  }
}

// Calls the check's entry once for each innermost section of its body (once when it has none).
// A failed run does not keep the others from running; a skip stops the check, which is
// skipped unless an earlier run failed.
CheckEnd call_entry(const CheckDescriptor& check, std::string& skip_reason) {
  SectionRuns sections;
  bool failed = false;
  for (;;) {
    sections.begin_run();
    const CheckEnd run = call_entry_once(check, sections, skip_reason);
    if (run == CheckEnd::Skipped) return failed ? CheckEnd::Failed : CheckEnd::Skipped;
    failed = failed || run == CheckEnd::Failed;
    if (!sections.more_runs(run == CheckEnd::Returned)) break;
  }
  return failed ? CheckEnd::Failed : CheckEnd::Returned;
}

}  // namespace

CheckOutcome classify(const CheckDescriptor& check, CheckEnd end, std::string skip_reason,
                      const std::optional<CheckTime>& time,
                      const std::optional<TimeOptions>& time_options) {
  if (end == CheckEnd::Skipped) return CheckOutcome{Kind::Ignored, std::move(skip_reason)};
  const bool returned = end == CheckEnd::Returned;
  CheckOutcome outcome;
  if (check.should_fail == ShouldFail::No) {
    outcome.kind = returned ? Kind::Passed : Kind::Failed;
  } else {
    // A check declared to fail passes by failing.
    outcome = returned ? CheckOutcome{Kind::FailedWithMessage, std::string(DID_NOT_FAIL_MESSAGE)}
                       : CheckOutcome{Kind::Passed, {}};
  }
  if (outcome.kind == Kind::Passed && time_options && time_options->ensure && time &&
      time->duration >= limits_for(*time_options, check.kind).critical) {
    outcome.kind = Kind::TimeLimitExceeded;
  }
  return outcome;
}

CompletedCheck run_check(std::uint64_t id, const CheckDescriptor& check,
                         const CheckRunSettings& settings, CaptureTarget buffer) {
  CaptureTarget previous;
  if (settings.capture) {
    if (!buffer) buffer = std::make_shared<CaptureBuffer>();
    previous = set_capture(buffer);
  }
  const bool timed = settings.time_options.has_value();
  const Clock::time_point start = timed ? Clock::now() : Clock::time_point{};
  std::string skip_reason;
  const CheckEnd end = [&] {
    const CheckCrashScope guarded(id, buffer.get(), &check);
    const CheckEnd called = call_entry(check, skip_reason);
    // A step that let the check go on, or failed on a thread the check started, still fails it
    // once the check has ended, skipped or not; a skip on such a thread skips a check that
    // returned.
    const bool noted_failure = detail::take_noted_failure(id);
    std::optional<std::string> thread_skip = detail::take_noted_skip(id);
    if (noted_failure) return CheckEnd::Failed;
    if (called == CheckEnd::Returned && thread_skip) {
      skip_reason = std::move(*thread_skip);
      return CheckEnd::Skipped;
    }
    return called;
  }();
  std::optional<CheckTime> time;
  if (timed)
    time = CheckTime{std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start)};
  // A stream the check put in place of stdout or stderr is its own, and goes with it.
  reclaim_c_stdio();
  if (settings.capture) set_capture(std::move(previous));

  CompletedCheck result{id,
                        &check,
                        classify(check, end, std::move(skip_reason), time, settings.time_options),
                        time,
                        {}};
  if (buffer) result.captured = buffer->take();
  return result;
}

void run_on_worker(PendingCheck& own, const CheckRunSettings& settings, CaptureTarget buffer,
                   ResultChannel& channel) {
  CompletedCheck result = run_check(own.id, own.check, settings, std::move(buffer));
  own.exit_work_left = has_worker_exit_work();
  channel.send(std::move(result));
}

void run_in_place(const PendingCheck& own, const CheckRunSettings& settings,
                  const CaptureTarget& buffer, ResultChannel& channel) {
  channel.send(run_check(own.id, own.check, settings, buffer));
  run_worker_exit_work();
}

}  // namespace checkrun
