// The pretty report: one line per check, failure sections and the result line.
#ifndef RUNNER_REPORT_PRETTY_WRITER_HPP
#define RUNNER_REPORT_PRETTY_WRITER_HPP

#include <optional>

#include "runner/report/report_writer.hpp"

namespace checkrun {

/// Writes "test NAME ... ok" lines as checks finish and the sections at the end; every piece is
/// flushed at once. With several workers the line is written whole when the check finishes,
/// else its head goes out when the check starts. Also lists checks as "NAME: test".
class PrettyWriter final : public ReportWriter, public ListWriter {
 public:
  /// `sink` must outlive the writer. With time options check times are shown, coloured by the
  /// warn and critical limits of each check's kind when colour is on. A listing needs no
  /// settings.
  explicit PrettyWriter(OutputSink& sink, const RunWriterSettings& settings = {});

  IoResult check_listed(const CheckDescriptor& check, std::string_view kind) override;
  IoResult end_listing(const ListCounts& counts) override;
  IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) override;
  IoResult check_started(const CheckDescriptor& check) override;
  IoResult check_running_long(const CheckDescriptor& check) override;
  IoResult crash_output(std::string_view captured) override;
  IoResult check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                          std::optional<CheckTime> time, std::string_view captured,
                          const RunTally& tally) override;
  std::expected<bool, IoError> end_run(const RunTally& tally) override;

 private:
  IoResult write_line_head(const CheckDescriptor& check);
  IoResult write_time(const CheckDescriptor& check, CheckTime time);

  OutputSink& sink_;
  RunWriterSettings settings_;
  bool head_open_ = false;         ///< one worker: the started check's "test NAME ... " waits
  bool head_interrupted_ = false;  ///< that head was ended early; the result writes it again
};

}  // namespace checkrun

#endif
