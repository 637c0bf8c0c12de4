// The JUnit XML report: the declaration at run start, the rest of the document at run end.
#ifndef RUNNER_REPORT_JUNIT_WRITER_HPP
#define RUNNER_REPORT_JUNIT_WRITER_HPP

#include <string>
#include <utility>
#include <vector>

#include "runner/report/report_writer.hpp"

namespace checkrun {

/// The class name and name under which a check's result is listed, from its name and kind:
/// unit "a::b::c" → ("a::b", "c"), a one-piece unit name → ("root", name); integration →
/// ("integration", name); documentation "path - item" → both pieces trimmed, a name without
/// " - " → ("documentation", name trimmed); unknown → ("unknown", name). Cut at the first
/// " - ". Pure.
std::pair<std::string, std::string> junit_names(const CheckDescriptor& check);

/// Collects the finished checks and writes the document in one piece at run end, all on one
/// line but its final line feed. Never flushes and never colours. Attribute texts go through
/// xml_attribute_text, captured output through lossy decoding and cdata_wrap.
class JunitWriter final : public ReportWriter {
 public:
  /// `sink` must outlive the writer.
  explicit JunitWriter(OutputSink& sink);

  /// The listing operations write nothing: a junit listing goes through the pretty writer.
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
  struct Record {
    CheckDescriptor check;
    CheckOutcome outcome;
    CheckTime time;
    std::string captured;
  };

  OutputSink& sink_;
  std::vector<Record> records_;
};

}  // namespace checkrun

#endif
