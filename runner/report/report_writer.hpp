// The interfaces every report format implements, and the settings a run's writer is made with.
#ifndef RUNNER_REPORT_REPORT_WRITER_HPP
#define RUNNER_REPORT_REPORT_WRITER_HPP

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include <checkrun/checkrun.hpp>

#include "runner/base/io_error.hpp"
#include "runner/base/output_sink.hpp"
#include "runner/check/check_time.hpp"
#include "runner/report/run_tally.hpp"

namespace checkrun {

/// The writer of a run, one implementation per report format. Called on the runner's main
/// thread only, in the order listed. No reference handed to an event may be kept beyond the
/// call. Every event but the run's end writes nothing unless a writer overrides it; so writers
/// override only the events they report.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  /// Once, before the first check is launched.
  virtual IoResult begin_run(std::uint64_t /*count*/, std::optional<std::uint64_t> /*seed*/) {
    return {};
  }
  /// Just before a check is launched.
  virtual IoResult check_started(const CheckDescriptor& /*check*/) { return {}; }
  /// Once for a check still running after the long-running period (several workers only).
  virtual IoResult check_running_long(const CheckDescriptor& /*check*/) { return {}; }
  /// Once for a crashed check, before its failure text goes to standard error and its result
  /// comes: what the check printed before it crashed (empty when nothing, or when it could not be
  /// read). A report that stands as text where the check's printing would (pretty, terse) writes
  /// the bytes there at once: its line in progress ended first, so that they start on a line of
  /// their own, and a line feed after them when they do not end with one, so that the result's
  /// line that follows does too. The others keep to their stream or document.
  virtual IoResult crash_output(std::string_view /*captured*/) { return {}; }
  /// Once per finished check, in completion order; `tally` does not yet count this result.
  virtual IoResult check_finished(const CheckDescriptor& /*check*/, const CheckOutcome& /*outcome*/,
                                  std::optional<CheckTime> /*time*/, std::string_view /*captured*/,
                                  const RunTally& /*tally*/) {
    return {};
  }
  /// Once, at the end; true exactly when the tally's failed count is 0.
  virtual std::expected<bool, IoError> end_run(const RunTally& tally) { return tally.failed == 0; }
  /// Once, in place of end_run, when the run stopped on an I/O error (of this writer, another
  /// one or the log file): a writer that keeps a document for another program in a file of its
  /// own ends it from the results the tally holds, so that the file is whole; a report on
  /// standard output is left as it stands.
  virtual IoResult end_stopped_run(const RunTally& /*tally*/) { return {}; }
};

/// The writer of a listing. Called on the main thread only, in the order listed; every event
/// writes nothing unless a writer overrides it.
class ListWriter {
 public:
  virtual ~ListWriter() = default;
  /// Once, before the first listed check.
  virtual IoResult begin_listing() { return {}; }
  /// Once per listed check; `kind` is "test".
  virtual IoResult check_listed(const CheckDescriptor& /*check*/, std::string_view /*kind*/) {
    return {};
  }
  /// Once, at the end.
  virtual IoResult end_listing(const ListCounts& /*counts*/) { return {}; }
};

/// How a run's report looks, fixed when its writer is made.
struct RunWriterSettings {
  bool color = false;                         ///< colour the human-readable reports
  bool multi_worker = false;                  ///< more than one worker runs checks
  std::optional<TimeOptions> time_options{};  ///< check times are shown when present
  bool show_output = false;                   ///< show what passed checks printed (--show-output)
};

}  // namespace checkrun

#endif
