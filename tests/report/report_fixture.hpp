// Test helpers for the report writers: the demo registry, sinks that record, and a
// driver that plays a run through a writer the way the runner's main loop does.
#ifndef TESTS_REPORT_REPORT_FIXTURE_HPP
#define TESTS_REPORT_REPORT_FIXTURE_HPP

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/base/output_sink.hpp"
#include "runner/report/report_writer.hpp"
#include "runner/report/run_tally.hpp"
#include "tests/base/event_sink.hpp"
#include "tests/support/demo_registry.hpp"

namespace checkrun::testing {

/// The demo registry's sixteen checks, in registry order, with their source spans.
inline std::vector<CheckDescriptor> registry() {
  std::vector<CheckDescriptor> checks;
  for (const testsupport::DemoCheck& check : testsupport::DEMO_CHECKS) {
    CheckDescriptor d;
    d.name = check.name;
    d.source_path = testsupport::DEMO_SOURCE_PATH;
    d.start_line = check.line;
    d.start_col = 8;
    d.end_line = check.line;
    d.end_col = 8 + check.name.size() - std::string_view("demo::").size();
    checks.push_back(d);
  }
  return checks;
}

inline CheckDescriptor named(std::string name, CheckKind kind = CheckKind::Unknown) {
  CheckDescriptor d;
  d.name = std::move(name);
  d.kind = kind;
  return d;
}

inline CheckOutcome passed() { return {CheckOutcome::Kind::Passed, {}}; }
inline CheckOutcome failed() { return {CheckOutcome::Kind::Failed, {}}; }
inline CheckOutcome ignored_outcome() { return {CheckOutcome::Kind::Ignored, {}}; }
inline CheckOutcome time_limit_exceeded() { return {CheckOutcome::Kind::TimeLimitExceeded, {}}; }
inline CheckOutcome failed_with(std::string message) {
  return {CheckOutcome::Kind::FailedWithMessage, std::move(message)};
}

inline std::chrono::nanoseconds ns(std::int64_t n) { return std::chrono::nanoseconds(n); }

/// A memory sink that shows colour calls inline as "<fg N>" and "<reset>". With `has_colors`
/// false it reports that no colour sequence exists, as a terminal without colours does.
class ColorRecordingSink : public MemorySink {
 public:
  explicit ColorRecordingSink(bool has_colors = true) : has_colors_(has_colors) {}
  std::expected<bool, IoError> set_foreground(Color color) override {
    if (!has_colors_) return false;
    (void)write("<fg " + std::to_string(static_cast<std::uint32_t>(color)) + ">");
    return true;
  }
  std::expected<bool, IoError> reset() override {
    (void)write("<reset>");
    return true;
  }

 private:
  bool has_colors_;
};

/// Accepts `budget` writes, then fails every write with EPIPE.
class FailingSink : public MemorySink {
 public:
  explicit FailingSink(int budget) : budget_(budget) {}
  IoResult write(std::string_view bytes) override {
    if (budget_-- <= 0) return std::unexpected(IoError::from_errno(32));
    return MemorySink::write(bytes);
  }

 private:
  int budget_;
};

/// One check's part in a played run.
struct Step {
  CheckDescriptor check;
  CheckOutcome outcome;
  std::optional<CheckTime> time;
  std::string captured;
};

/// Settings of a played run.
struct RunSetup {
  std::optional<std::uint64_t> seed;
  std::uint64_t filtered_out = 0;
  std::chrono::nanoseconds suite_time{};
  bool multi_worker_starts = false;  ///< all starts first, then the results (several workers)
  std::vector<CheckDescriptor> running_long;  ///< warned about before the first result

  RunSetup& seeded(std::uint64_t s) {
    seed = s;
    return *this;
  }
  RunSetup& filtered(std::uint64_t n) {
    filtered_out = n;
    return *this;
  }
  RunSetup& lasting(std::chrono::nanoseconds d) {
    suite_time = d;
    return *this;
  }
  RunSetup& started_together() {
    multi_worker_starts = true;
    return *this;
  }
  RunSetup& warned(const CheckDescriptor& d) {
    running_long.push_back(d);
    return *this;
  }
};

/// What a played run gave: the end flag (or the error) and the tally.
struct PlayedRun {
  std::expected<bool, IoError> result;
  RunTally tally;
};

/// Plays a run through the writer in the runner's order, keeping the tally as the runner does
/// (each result is counted and kept after its check_finished).
inline PlayedRun play_run(ReportWriter& writer, const std::vector<Step>& steps,
                          const RunSetup& setup = {}) {
  PlayedRun run{{}, {}};
  RunTally& tally = run.tally;
  tally.filtered_out = setup.filtered_out;
  tally.total = steps.size();
  auto fail = [&](const IoError& e) {
    run.result = std::unexpected(e);
    return run;
  };
  if (auto r = writer.begin_run(steps.size(), setup.seed); !r) return fail(r.error());
  if (setup.multi_worker_starts) {
    for (const Step& s : steps) {
      if (auto r = writer.check_started(s.check); !r) return fail(r.error());
    }
    for (const CheckDescriptor& d : setup.running_long) {
      if (auto r = writer.check_running_long(d); !r) return fail(r.error());
    }
  }
  for (const Step& s : steps) {
    if (!setup.multi_worker_starts) {
      if (auto r = writer.check_started(s.check); !r) return fail(r.error());
    }
    if (auto r = writer.check_finished(s.check, s.outcome, s.time, s.captured, tally); !r) {
      return fail(r.error());
    }
    tally.count(CompletedCheck{0, &s.check, s.outcome, s.time, s.captured});
  }
  tally.suite_time = SuiteTime{setup.suite_time};
  run.result = writer.end_run(tally);
  return run;
}

/// Steps for the whole registry, every check with the same outcome.
inline std::vector<Step> all_checks(const CheckOutcome& outcome) {
  std::vector<Step> steps;
  for (const CheckDescriptor& d : registry()) steps.push_back({d, outcome, std::nullopt, {}});
  return steps;
}

/// Lists the checks through the writer as the list mode does.
inline IoResult play_listing(ListWriter& writer, const std::vector<CheckDescriptor>& checks) {
  if (auto r = writer.begin_listing(); !r) return r;
  ListCounts counts;
  for (const CheckDescriptor& d : checks) {
    ++counts.checks;
    if (d.ignore) ++counts.ignored;
    if (auto r = writer.check_listed(d, "test"); !r) return r;
  }
  return writer.end_listing(counts);
}

/// The failure text a tripped assertion leaves in the captured output (shape only).
inline constexpr std::string_view FAILURE_TEXT =
    "\nthread 'demo::echo_read_word32_rejects_decimal' (4711) failed at "
    "demo/src/checks.cpp:838:5:\n"
    "assertion failed: !parse_hex_u32(\"123\")\n";

}  // namespace checkrun::testing

#endif
