// Tests of the console run: event order of both schedules, capture, outcomes, the long-running
// warning, fail-fast, I/O errors and the fallback for refused threads.
#include "runner/run/execution.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runner/check/capture.hpp"
#include "runner/check/failure.hpp"
#include "runner/run/interrupt.hpp"
#include "runner/run/log_file.hpp"
#include "runner/run/schedule.hpp"
#include "runner/run/selection.hpp"
#include "runner/worker/worker.hpp"
#include "tests/run/recording_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace checkrun {
namespace {

using namespace std::chrono_literals;
using testing::RecordingWriter;

// --- checks of the test registry: plain functions, as every check entry is ---

std::atomic<bool> waiter_released{false};
std::atomic<int> entry_calls{0};
std::mutex seen_mutex;
std::string seen_thread_name;
pid_t seen_tid = 0;

void passes() {}
void fails() { detail::fail_check(SourcePos{"tests/run/execution_test.cpp", 7, 5}, "boom"); }
void throws() { throw std::runtime_error("bad thing"); }
void prints() {
  print("out line\n");
  eprint("err line\n");
  std::cout << "cout line\n";
}
void prints_from_thread() {
  std::thread child = start_thread([] { print("from child\n"); });
  child.join();
}
void sleeps_briefly() { std::this_thread::sleep_for(5ms); }
void sleeps_long() { std::this_thread::sleep_for(800ms); }
// Finishes only once `releases_waiter` runs, which with two threads is after another check's
// result has been handled.
void waits_for_release() {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!waiter_released.load() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
}
void releases_waiter() { waiter_released.store(true); }
void counts_calls() { ++entry_calls; }
void records_thread() {
  const std::lock_guard lock(seen_mutex);
  seen_thread_name = current_thread_name();
  seen_tid = ::gettid();
}
void fails_on_thread_exit() {
  at_worker_exit([] { throw std::runtime_error("exit work failed"); });
}

// Skips decided while a check runs.
void fail_check_unreached() {
  detail::fail_check(SourcePos{"tests/run/execution_test.cpp", 1, 1}, "ran past the skip");
}
void skips() { skip("no device"); }
[[noreturn]] void probe_device() {
  print("probing\n");
  skip("no device at /dev/x");
}
void skips_in_a_helper() {
  probe_device();
  fail_check_unreached();
}
void fails_going_on_then_skips() {
  detail::note_failure(SourcePos{"tests/run/execution_test.cpp", 9, 3}, "went on");
  skip("too late");
}
void skips_on_a_thread() {
  std::thread([] { skip("no network"); }).join();
  print("after the thread\n");
}
void fails_on_a_thread_then_skips() {
  std::thread([] {
    detail::fail_check(SourcePos{"tests/run/execution_test.cpp", 11, 5}, "thread boom");
  }).join();
  skip("not this");
}
void skip_caught_by_throw_steps() { CHECKRUN_THROWS_ANY(skip("through the step")); }

CheckDescriptor check(std::string name, CheckFn entry, CheckKind kind = CheckKind::Unknown) {
  CheckDescriptor d;
  d.name = "t::" + name;
  d.source_path = "tests/run/execution_test.cpp";
  d.start_line = 3;
  d.start_col = 8;
  d.kind = kind;
  d.entry = entry;
  return d;
}

RunnerOptions one_thread() {
  RunnerOptions options;
  options.test_threads = 1;
  return options;
}

struct RunRecord {
  RecordingWriter writer;
  std::expected<bool, RunError> result = false;
};

void run(RunRecord& r, const std::vector<CheckDescriptor>& registry, const RunnerOptions& options,
         ScheduleSettings schedule = {}, LogFile* log = nullptr) {
  r.result = run_console(options, registry, r.writer, log, schedule);
}

class Execution : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_stream_capture(); }
};

// One thread: start and finish strictly alternate in run order, and no long-running warning
// is given however short the period.
TEST_F(Execution, SequentialAlternatesStartAndFinish) {
  RunRecord r;
  ScheduleSettings schedule{1, {1ns, 0}};
  run(r, {check("a", passes), check("b", fails), check("c", sleeps_briefly)}, one_thread(),
      schedule);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_FALSE(*r.result);
  EXPECT_EQ(r.writer.events,
            (std::vector<std::string>{"begin 3", "started t::a", "finished t::a ok", "started t::b",
                                      "finished t::b failed", "started t::c", "finished t::c ok",
                                      "end"}));
  const RunTally& tally = *r.writer.final_tally;
  EXPECT_EQ(tally.total, 3u);
  EXPECT_EQ(tally.passed, 2u);
  EXPECT_EQ(tally.failed, 1u);
  ASSERT_TRUE(tally.suite_time.has_value());
  // The tally handed to check_finished does not yet count that result.
  for (std::size_t i = 0; i < r.writer.finishes.size(); ++i)
    EXPECT_EQ(r.writer.finishes[i].counted_before, i);
}

// Several threads: the first N starts come before any finish, and results are handled in the
// order they complete, not the order of launch.
TEST_F(Execution, ConcurrentReportsInCompletionOrder) {
  waiter_released = false;
  RunRecord r;
  run(r,
      {check("waiter", waits_for_release), check("partner", passes),
       check("third", releases_waiter)},
      RunnerOptions{}, ScheduleSettings{2, {60s, 0}});
  ASSERT_TRUE(r.result.has_value());
  EXPECT_TRUE(*r.result);
  const auto& ev = r.writer.events;
  ASSERT_EQ(ev.size(), 8u);
  EXPECT_EQ(ev[0], "begin 3");
  EXPECT_EQ(ev[1], "started t::waiter");
  EXPECT_EQ(ev[2], "started t::partner");
  EXPECT_EQ(ev[3], "finished t::partner ok");
  EXPECT_EQ(ev[4], "started t::third");
  EXPECT_EQ(ev.back(), "end");
  EXPECT_NE(std::find(ev.begin(), ev.end(), "finished t::waiter ok"), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), "finished t::third ok"), ev.end());
}

// A check still running after the period is warned about exactly once, before its result;
// checks that finish in time never are.
TEST_F(Execution, LongRunningWarningOncePerSlowCheck) {
  RunRecord r;
  run(r, {check("slow", sleeps_long), check("quick", passes)}, RunnerOptions{},
      ScheduleSettings{2, {200ms, 0}});
  ASSERT_TRUE(r.result.has_value());
  const auto& ev = r.writer.events;
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "long t::slow"), 1);
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "long t::quick"), 0);
  const auto warned = std::find(ev.begin(), ev.end(), "long t::slow");
  const auto finished = std::find(ev.begin(), ev.end(), "finished t::slow ok");
  EXPECT_LT(warned, finished);
}

// What a check prints through either stream, and what threads it starts print, lands in its
// own captured output; with capture off nothing is captured.
TEST_F(Execution, CapturesPrintedOutputPerCheck) {
  for (const bool capture_off : {false, true}) {
    SCOPED_TRACE(capture_off);
    RunnerOptions options = one_thread();
    options.nocapture = capture_off;
    RunRecord r;
    run(r, {check("prints", prints), check("thread", prints_from_thread)}, options);
    ASSERT_EQ(r.writer.finishes.size(), 2u);
    EXPECT_EQ(r.writer.finishes[0].captured, capture_off ? "" : "out line\nerr line\ncout line\n");
    EXPECT_EQ(r.writer.finishes[1].captured, capture_off ? "" : "from child\n");
    EXPECT_EQ(r.writer.final_tally->results_of(CheckOutcome::Kind::Passed).size(), 2u);
  }
}

// A tripped assertion and an escaping exception both fail only their own check, each with a
// failure text naming the check's thread.
TEST_F(Execution, FailuresAreContainedWithTheirText) {
  RunRecord r;
  run(r, {check("fails", fails), check("throws", throws), check("after", passes)}, one_thread());
  ASSERT_EQ(r.writer.finishes.size(), 3u);
  EXPECT_EQ(r.writer.finishes[0].outcome.kind, CheckOutcome::Kind::Failed);
  EXPECT_NE(r.writer.finishes[0].captured.find("\nthread 't::fails' ("), std::string::npos);
  EXPECT_NE(
      r.writer.finishes[0].captured.find(") failed at tests/run/execution_test.cpp:7:5:\nboom\n"),
      std::string::npos);
  EXPECT_EQ(r.writer.finishes[1].outcome.kind, CheckOutcome::Kind::Failed);
  EXPECT_NE(r.writer.finishes[1].captured.find(
                "failed at tests/run/execution_test.cpp:3:8:\ncheck threw an exception of type "
                "`std::runtime_error`: bad thing\n"),
            std::string::npos);
  EXPECT_EQ(r.writer.finishes[2].outcome.kind, CheckOutcome::Kind::Passed);
  EXPECT_EQ(r.writer.final_tally->results_of(CheckOutcome::Kind::Failed).size(), 2u);
}

// A failure after the result was sent turns a pass into the after-success failure; the writer
// and the tally both see the output without the note (the failure section adds it).
TEST_F(Execution, FailureAfterSuccessBecomesFailedWithMessage) {
  for (const std::size_t threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    RunRecord r;
    run(r, {check("late", fails_on_thread_exit)}, RunnerOptions{},
        ScheduleSettings{threads, {60s, 0}});
    ASSERT_TRUE(r.result.has_value());
    EXPECT_FALSE(*r.result);
    ASSERT_EQ(r.writer.finishes.size(), 1u);
    EXPECT_EQ(r.writer.finishes[0].outcome,
              (CheckOutcome{CheckOutcome::Kind::FailedWithMessage,
                            "check thread failed after reporting success"}));
    EXPECT_EQ(r.writer.finishes[0].captured, "");
    ASSERT_EQ(r.writer.final_tally->results.size(), 1u);
    const CompletedCheck& kept = r.writer.final_tally->results[0];
    EXPECT_EQ(r.writer.kept_names, std::vector<std::string>{"t::late"});
    EXPECT_EQ(kept.outcome, r.writer.finishes[0].outcome);
    EXPECT_EQ(kept.captured, "");
  }
}

// --bench without --test: every check is reported ignored and none of them runs.
TEST_F(Execution, BenchWithoutTestIgnoresEveryCheck) {
  entry_calls = 0;
  RunnerOptions options;
  options.run_checks = false;
  options.run_benches = true;
  RunRecord r;
  run(r, {check("a", counts_calls), check("b", counts_calls)}, options,
      ScheduleSettings{2, {60s, 0}});
  EXPECT_EQ(entry_calls.load(), 0);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_TRUE(*r.result);
  EXPECT_EQ(r.writer.final_tally->ignored, 2u);
  for (const auto& f : r.writer.finishes) EXPECT_FALSE(f.time.has_value());
}

// Time enforcement turns a pass at or over the critical time into a time failure; a failing
// check stays failed. Time reporting alone only adds the time.
TEST_F(Execution, EnsureTimeReclassifiesOnlyPasses) {
  RunnerOptions options = one_thread();
  options.time_options = TimeOptions{};
  options.time_options->unit = TimeLimits{1ms, 2ms};
  const std::vector<CheckDescriptor> registry = {check("slow", sleeps_briefly, CheckKind::Unit),
                                                 check("fails", fails, CheckKind::Unit),
                                                 check("unknown", sleeps_briefly)};
  RunRecord reported;
  run(reported, registry, options);
  EXPECT_EQ(reported.writer.finishes[0].outcome.kind, CheckOutcome::Kind::Passed);
  ASSERT_TRUE(reported.writer.finishes[0].time.has_value());
  EXPECT_GE(reported.writer.finishes[0].time->duration, 5ms);

  options.time_options->ensure = true;
  RunRecord ensured;
  run(ensured, registry, options);
  EXPECT_EQ(ensured.writer.finishes[0].outcome.kind, CheckOutcome::Kind::TimeLimitExceeded);
  EXPECT_EQ(ensured.writer.finishes[1].outcome.kind, CheckOutcome::Kind::Failed);
  EXPECT_EQ(ensured.writer.finishes[2].outcome.kind, CheckOutcome::Kind::Passed);  // 60 s / 120 s
  EXPECT_EQ(ensured.writer.final_tally->results_of(CheckOutcome::Kind::TimeLimitExceeded).size(),
            1u);
  EXPECT_EQ(ensured.writer.final_tally->failed, 2u);
}

// Fail-fast ends the schedule after the first failed result; the run finish is still reported.
TEST_F(Execution, FailFastStopsAfterFirstFailure) {
  RunnerOptions options = one_thread();
  options.fail_fast = true;
  RunRecord r;
  run(r, {check("a", passes), check("b", fails), check("c", passes)}, options);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_FALSE(*r.result);
  EXPECT_EQ(r.writer.events,
            (std::vector<std::string>{"begin 3", "started t::a", "finished t::a ok", "started t::b",
                                      "finished t::b failed", "end"}));
  EXPECT_EQ(r.writer.final_tally->total, 3u);
  EXPECT_EQ(r.writer.final_tally->passed + r.writer.final_tally->failed, 2u);
}

// With two workers, fail-fast does not wait for the check still running; when that check ends
// later, its worker is never joined, and what it was started with stays reachable (the leak
// checker of the sanitizer build reads the process at its end).
TEST_F(Execution, FailFastLeavesTheRunningWorker) {
  waiter_released.store(false);
  RunnerOptions options;
  options.fail_fast = true;
  RunRecord r;
  run(r, {check("waits", waits_for_release), check("b", fails)}, options,
      ScheduleSettings{2, {60s, 0}});
  ASSERT_TRUE(r.result.has_value());
  EXPECT_FALSE(*r.result);
  EXPECT_EQ(r.writer.events,
            (std::vector<std::string>{"begin 2", "started t::waits", "started t::b",
                                      "finished t::b failed", "end"}));
  releases_waiter();
  // The left worker ends on its own; give it the time to.
  std::this_thread::sleep_for(50ms);
}

// The first failing writer call stops the run at once with that error.
TEST_F(Execution, WriterErrorStopsTheRun) {
  for (const std::size_t fail_at : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(fail_at);
    RunRecord r;
    r.writer.fail_at = fail_at;
    run(r, {check("a", passes), check("b", passes)}, one_thread());
    ASSERT_FALSE(r.result.has_value());
    EXPECT_EQ(std::get<IoError>(r.result.error()).os_code, 32);
    EXPECT_EQ(r.writer.events.size(), fail_at);
  }
}

// Each result gets its log line before check_finished; a log write error stops the run before
// that result reaches the writer.
TEST_F(Execution, LogLineBeforeEachFinish) {
  const testsupport::TempDir tmp;
  const std::string path = tmp.file("run.log");
  {
    auto log = LogFile::create(path);
    ASSERT_TRUE(log.has_value());
    RunRecord r;
    run(r, {check("a", passes), check("b", fails)}, one_thread(), {}, &*log);
    ASSERT_TRUE(r.result.has_value());
  }
  EXPECT_EQ(testsupport::read_file(path), "ok t::a\nfailed t::b\n");

  auto full = LogFile::create("/dev/full");
  ASSERT_TRUE(full.has_value());
  RunRecord r;
  run(r, {check("a", passes)}, one_thread(), {}, &*full);
  ASSERT_FALSE(r.result.has_value());
  EXPECT_EQ(std::get<IoError>(r.result.error()).os_code, ENOSPC);
  EXPECT_EQ(r.writer.events, (std::vector<std::string>{"begin 1", "started t::a"}));
}

// No check selected: the run starts with 0, ends at once and succeeds.
TEST_F(Execution, NothingSelected) {
  RunnerOptions options = one_thread();
  options.filters = {"no such check"};
  RunRecord r;
  run(r, {check("a", passes), check("b", fails)}, options);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_TRUE(*r.result);
  EXPECT_EQ(r.writer.events, (std::vector<std::string>{"begin 0", "end"}));
  EXPECT_EQ(r.writer.final_tally->filtered_out, 2u);
}

// A seed is reported at run start and orders the run as the shuffle orders the selection.
TEST_F(Execution, SeedShufflesTheRunOrder) {
  std::vector<CheckDescriptor> registry;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) registry.push_back(check(name, passes));
  RunnerOptions options = one_thread();
  options.shuffle_seed = 42;
  RunRecord r;
  run(r, registry, options);
  EXPECT_EQ(r.writer.seed, std::optional<std::uint64_t>(42));
  const std::vector<std::size_t> expected = shuffled_order(42, registry);
  ASSERT_EQ(r.writer.finishes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(r.writer.finishes[i].name, registry[expected[i]].name);
}

// Workers carry the check's full name; when thread creation is refused for lack of resources
// the check runs on the calling (main) thread instead.
TEST_F(Execution, WorkerNamedAfterCheckAndEagainFallback) {
  RunRecord named;
  run(named, {check("records", records_thread)}, one_thread());
  {
    const std::lock_guard lock(seen_mutex);
    EXPECT_EQ(seen_thread_name, "t::records");
    EXPECT_NE(seen_tid, ::gettid());
  }
  for (const std::size_t threads : {1u, 3u}) {
    RunRecord fallback;
    run(fallback, {check("records", records_thread), check("b", fails)}, RunnerOptions{},
        ScheduleSettings{threads, {60s, EAGAIN}});
    ASSERT_TRUE(fallback.result.has_value());
    EXPECT_EQ(fallback.writer.finishes.size(), 2u);
    EXPECT_EQ(fallback.writer.finishes[1].outcome.kind, CheckOutcome::Kind::Failed);
    const std::lock_guard lock(seen_mutex);
    EXPECT_EQ(seen_tid, ::gettid());
  }
  EXPECT_EQ(current_capture(), nullptr);  // the fallback leaves no capture behind
}

// Any other refusal of a worker is a failure of the runner itself: the run stops there and
// hands it up, with the position it was found at, for the main routine to end the process with.
TEST_F(Execution, RefusedWorkerStopsTheRunWithARunnerFailure) {
  RunRecord r;
  run(r, {check("a", passes), check("b", passes)}, one_thread(), ScheduleSettings{1, {60s, EPERM}});
  ASSERT_FALSE(r.result.has_value());
  const auto* failure = std::get_if<RunnerFailure>(&r.result.error());
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->message,
            "failed to spawn thread to run test: Operation not permitted (os error 1)");
  EXPECT_EQ(failure->pos.path, "runner/run/schedule.cpp");
  EXPECT_EQ(r.writer.events, (std::vector<std::string>{"begin 2", "started t::a"}));
}

// A skip stops the check, from its body or a function it calls, and reports it ignored with its
// reason, its output kept; a failure noted before it, or on a thread of the check, keeps the
// check failed; a skip on a thread the check started ends that thread and skips the check once
// it returns; the throw steps let a skip through. The same with one worker and with several.
TEST_F(Execution, SkipsWhileRunning) {
  using Kind = CheckOutcome::Kind;
  CheckDescriptor should_fail = check("should_fail", skips);
  should_fail.should_fail = ShouldFail::Yes;
  const std::vector<CheckDescriptor> registry = {
      check("body", skips),
      check("helper", skips_in_a_helper),
      check("going_on", fails_going_on_then_skips),
      check("thread", skips_on_a_thread),
      check("thread_fails", fails_on_a_thread_then_skips),
      check("through_step", skip_caught_by_throw_steps),
      should_fail,
  };
  struct Want {
    CheckOutcome outcome;
    std::string_view captured;  ///< a part of the captured output
  };
  const Want want[] = {
      {{Kind::Ignored, "no device"}, ""},
      {{Kind::Ignored, "no device at /dev/x"}, "probing\n"},
      {{Kind::Failed, ""}, "failed at tests/run/execution_test.cpp:9:3:\nwent on\n"},
      {{Kind::Ignored, "no network"}, "after the thread\n"},
      {{Kind::Failed, ""}, "failed at tests/run/execution_test.cpp:11:5:\nthread boom\n"},
      {{Kind::Ignored, "through the step"}, ""},
      {{Kind::Ignored, "no device"}, ""},
  };
  for (const std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    RunRecord r;
    run(r, registry, RunnerOptions{}, ScheduleSettings{threads, {60s, 0}});
    ASSERT_TRUE(r.result.has_value());
    EXPECT_FALSE(*r.result);
    ASSERT_EQ(r.writer.finishes.size(), registry.size());
    for (std::size_t i = 0; i < registry.size(); ++i) {
      const auto found =
          std::find_if(r.writer.finishes.begin(), r.writer.finishes.end(),
                       [&](const auto& finish) { return finish.name == registry[i].name; });
      ASSERT_NE(found, r.writer.finishes.end());
      SCOPED_TRACE(found->name);
      EXPECT_EQ(found->outcome, want[i].outcome);
      EXPECT_NE(found->captured.find(want[i].captured), std::string::npos) << found->captured;
    }
    EXPECT_EQ(r.writer.final_tally->ignored, 5u);
    EXPECT_EQ(r.writer.final_tally->failed, 2u);
  }
}

// Outside a check there is nothing to skip: the runner's failure, at the call.
TEST(SkipOutsideACheck, EndsTheProcessWithItsFailureText) {
  EXPECT_EXIT(skip("no device"), ::testing::ExitedWithCode(101),
              "failed at tests/run/execution_test.cpp:[0-9]+:[0-9]+:\ncheckrun::skip was called "
              "outside a check: no device\n");
}

struct ClassifyCase {
  const char* label;
  ShouldFail should_fail;
  CheckEnd end;
  bool ensured;  ///< --ensure-time, the check having run past its critical time
  CheckOutcome want;
};

// How a check's end and its descriptor make its outcome.
TEST(Classify, Table) {
  using Kind = CheckOutcome::Kind;
  const ClassifyCase cases[] = {
      {"returned", ShouldFail::No, CheckEnd::Returned, false, {Kind::Passed, ""}},
      {"failed", ShouldFail::No, CheckEnd::Failed, false, {Kind::Failed, ""}},
      {"skipped", ShouldFail::No, CheckEnd::Skipped, false, {Kind::Ignored, "why"}},
      {"should fail, returned",
       ShouldFail::Yes,
       CheckEnd::Returned,
       false,
       {Kind::FailedWithMessage, "check did not fail as expected"}},
      {"should fail, failed", ShouldFail::Yes, CheckEnd::Failed, false, {Kind::Passed, ""}},
      {"should fail, skipped", ShouldFail::Yes, CheckEnd::Skipped, false, {Kind::Ignored, "why"}},
      {"slow pass", ShouldFail::No, CheckEnd::Returned, true, {Kind::TimeLimitExceeded, ""}},
      {"slow skip", ShouldFail::No, CheckEnd::Skipped, true, {Kind::Ignored, "why"}},
      {"slow failure", ShouldFail::No, CheckEnd::Failed, true, {Kind::Failed, ""}},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.label);
    CheckDescriptor d = check("a", passes, CheckKind::Unit);
    d.should_fail = c.should_fail;
    std::optional<TimeOptions> time_options;
    if (c.ensured) {
      time_options = TimeOptions{};
      time_options->ensure = true;
      time_options->unit = TimeLimits{1ms, 2ms};
    }
    EXPECT_EQ(classify(d, c.end, "why", CheckTime{5ms}, time_options), c.want);
  }
}

}  // namespace
}  // namespace checkrun
