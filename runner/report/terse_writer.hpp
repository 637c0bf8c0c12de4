// The terse report: one mark per check, a progress counter, failure sections and the result.
#ifndef RUNNER_REPORT_TERSE_WRITER_HPP
#define RUNNER_REPORT_TERSE_WRITER_HPP

#include <cstdint>

#include "runner/report/report_writer.hpp"

namespace checkrun {

/// Writes "." per passed and "i" per ignored check, a " RESULTS/TOTAL" counter after every 87
/// marks on a line, and a "NAME --- FAILED" line per failed check. Never shows check times.
/// Lists checks as "NAME: test" with no summary.
class TerseWriter final : public ReportWriter, public ListWriter {
 public:
  /// `sink` must outlive the writer. Of the settings it uses colour and show-output.
  explicit TerseWriter(OutputSink& sink, const RunWriterSettings& settings = {});

  IoResult check_listed(const CheckDescriptor& check, std::string_view kind) override;
  IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) override;
  IoResult check_running_long(const CheckDescriptor& check) override;
  IoResult crash_output(std::string_view captured) override;
  IoResult check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                          std::optional<CheckTime> time, std::string_view captured,
                          const RunTally& tally) override;
  std::expected<bool, IoError> end_run(const RunTally& tally) override;

 private:
  IoResult write_mark(std::string_view mark, Color color);
  IoResult write_progress();
  IoResult write_failure_line(const CheckDescriptor& check);

  OutputSink& sink_;
  bool color_;
  bool show_output_;
  std::uint64_t results_ = 0;  ///< marks and failure lines written so far
  std::uint64_t column_ = 0;   ///< marks on the current line
  std::uint64_t total_ = 0;
};

}  // namespace checkrun

#endif
