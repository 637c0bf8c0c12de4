// One run reported by two writers at once: the report on standard output and a JUnit file.
#ifndef RUNNER_REPORT_TEE_WRITER_HPP
#define RUNNER_REPORT_TEE_WRITER_HPP

#include "runner/report/report_writer.hpp"

namespace checkrun {

/// Hands every event to `first` (the report on standard output), then to `second` (a file that
/// must hold a whole document); each gets every event whatever the other's write gave, and the
/// event gives the first error of the two. The run's success is the first writer's. When the
/// run stops on an I/O error, `second` still ends its document (end_stopped_run) when it holds a
/// result. Both must
/// outlive the tee.
class TeeWriter final : public ReportWriter {
 public:
  TeeWriter(ReportWriter& first, ReportWriter& second) : first_(first), second_(second) {}

  IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) override;
  IoResult check_started(const CheckDescriptor& check) override;
  IoResult check_running_long(const CheckDescriptor& check) override;
  IoResult crash_output(std::string_view captured) override;
  IoResult check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                          std::optional<CheckTime> time, std::string_view captured,
                          const RunTally& tally) override;
  std::expected<bool, IoError> end_run(const RunTally& tally) override;
  IoResult end_stopped_run(const RunTally& tally) override;

 private:
  ReportWriter& first_;
  ReportWriter& second_;
};

}  // namespace checkrun

#endif
