// A report writer for tests that records every call it receives as one line of text.
#ifndef TESTS_RUN_RECORDING_WRITER_HPP
#define TESTS_RUN_RECORDING_WRITER_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/report/report_writer.hpp"
#include "runner/report/run_tally.hpp"

namespace checkrun::testing {

/// Records "begin N", "started NAME", "long NAME", "finished NAME OUTCOME", "end" and keeps
/// what each finish carried. Can be told to fail at the n-th call.
class RecordingWriter final : public ReportWriter, public ListWriter {
 public:
  struct Finish {
    std::string name;
    CheckOutcome outcome;
    std::optional<CheckTime> time;
    std::string captured;
    std::uint64_t counted_before = 0;  ///< passed + failed + ignored in the tally at the call
  };

  std::vector<std::string> events;
  std::vector<Finish> finishes;
  std::optional<std::uint64_t> seed;
  std::optional<RunTally> final_tally;
  /// The names of the results the tally kept: its results point to checks the run owned.
  std::vector<std::string> kept_names;
  /// When set, the call with this index (0-based, over all calls) fails with EPIPE.
  std::optional<std::size_t> fail_at;

  IoResult begin_listing() override { return record("begin_listing"); }
  IoResult check_listed(const CheckDescriptor& c, std::string_view kind) override {
    return record("listed " + c.name + " " + std::string(kind));
  }
  IoResult end_listing(const ListCounts& counts) override {
    return record("end_listing " + std::to_string(counts.checks));
  }
  IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> s) override {
    seed = s;
    return record("begin " + std::to_string(count));
  }
  IoResult check_started(const CheckDescriptor& c) override { return record("started " + c.name); }
  IoResult check_running_long(const CheckDescriptor& c) override {
    return record("long " + c.name);
  }
  IoResult check_finished(const CheckDescriptor& c, const CheckOutcome& outcome,
                          std::optional<CheckTime> time, std::string_view captured,
                          const RunTally& tally) override {
    finishes.push_back(Finish{c.name, outcome, time, std::string(captured),
                              tally.passed + tally.failed + tally.ignored});
    return record("finished " + c.name + " " + word(outcome));
  }
  std::expected<bool, IoError> end_run(const RunTally& tally) override {
    final_tally = tally;
    for (const CompletedCheck& result : tally.results)
      kept_names.push_back(result.descriptor->name);
    if (auto r = record("end"); !r) return std::unexpected(r.error());
    return tally.failed == 0;
  }

  static std::string word(const CheckOutcome& outcome) {
    switch (outcome.kind) {
      case CheckOutcome::Kind::Passed: return "ok";
      case CheckOutcome::Kind::Failed: return "failed";
      case CheckOutcome::Kind::FailedWithMessage: return "failed:" + outcome.message;
      case CheckOutcome::Kind::Ignored: return "ignored";
      case CheckOutcome::Kind::TimeLimitExceeded: return "time";
    }
    return "?";
  }

 private:
  IoResult record(std::string event) {
    const std::size_t index = calls_++;
    if (fail_at && *fail_at == index) return std::unexpected(IoError::from_errno(32));
    events.push_back(std::move(event));
    return {};
  }
  std::size_t calls_ = 0;
};

}  // namespace checkrun::testing

#endif
