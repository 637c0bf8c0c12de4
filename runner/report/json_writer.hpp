// The JSON event stream: one JSON object per line for each event of a run or a listing.
#ifndef RUNNER_REPORT_JSON_WRITER_HPP
#define RUNNER_REPORT_JSON_WRITER_HPP

#include <string>

#include "runner/report/report_writer.hpp"

namespace checkrun {

/// Writes each event as one line, "{ ", members joined by ", ", " }" and a line feed, handed to
/// the sink in a single write and never flushed by the writer (the sink decides when a line
/// leaves). A result's line longer than WRITE_BOUND (a check's large output) is handed over in
/// writes of that size as it is made, and only such a line. Texts are escaped by json_escape;
/// captured output is lossily decoded first.
class JsonWriter final : public ReportWriter, public ListWriter {
 public:
  /// `sink` must outlive the writer. Of the settings it uses show-output.
  explicit JsonWriter(OutputSink& sink, const RunWriterSettings& settings = {});

  IoResult begin_listing() override;
  IoResult check_listed(const CheckDescriptor& check, std::string_view kind) override;
  IoResult end_listing(const ListCounts& counts) override;
  IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) override;
  IoResult check_started(const CheckDescriptor& check) override;
  IoResult check_running_long(const CheckDescriptor& check) override;
  IoResult check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                          std::optional<CheckTime> time, std::string_view captured,
                          const RunTally& tally) override;
  std::expected<bool, IoError> end_run(const RunTally& tally) override;

 private:
  OutputSink& sink_;
  bool show_output_;
  std::string line_;  ///< a result's line as it is put together, its capacity kept
};

}  // namespace checkrun

#endif
