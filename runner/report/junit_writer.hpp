// The JUnit XML report: the declaration at run start, the rest of the document at run end.
#ifndef RUNNER_REPORT_JUNIT_WRITER_HPP
#define RUNNER_REPORT_JUNIT_WRITER_HPP

#include <optional>
#include <string>
#include <utility>

#include "runner/report/report_writer.hpp"

namespace checkrun {

/// The class name and name under which a check's result is listed, from its name and kind:
/// unit "a::b::c" → ("a::b", "c"), a one-piece unit name → ("root", name); integration →
/// ("integration", name); documentation "path - item" → both pieces trimmed, a name without
/// " - " → ("documentation", name trimmed); unknown → ("unknown", name). Cut at the first
/// " - ". Pure.
std::pair<std::string, std::string> junit_names(const CheckDescriptor& check);

/// Writes the declaration at run start and the rest of the document in one piece at run end,
/// from the results the tally holds, all on one line but its final line feed; a rest longer than
/// WRITE_BOUND (a check's large output) goes out in writes of that size as it is made. Never
/// flushes and never colours. Attribute texts go through xml_attribute_text, captured output
/// through lossy decoding and cdata_wrap. A junit listing goes through the pretty writer.
class JunitWriter final : public ReportWriter {
 public:
  /// `sink` must outlive the writer. Of the settings it uses show-output.
  explicit JunitWriter(OutputSink& sink, const RunWriterSettings& settings = {});

  IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) override;
  std::expected<bool, IoError> end_run(const RunTally& tally) override;

  /// Whether the whole document has been written: the run's end reached the sink.
  bool finished() const { return finished_; }

 private:
  OutputSink& sink_;
  bool show_output_;
  bool finished_ = false;
  std::optional<IoError> lost_;  ///< the failed write of the declaration
};

}  // namespace checkrun

#endif
