// The interface every report format implements, and the factories that choose one.
#ifndef RUNNER_REPORT_REPORT_WRITER_HPP
#define RUNNER_REPORT_REPORT_WRITER_HPP

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "runner/check/check_descriptor.hpp"
#include "runner/check/check_time.hpp"
#include "runner/base/io_error.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/base/output_sink.hpp"

namespace checkrun {

/// One implementation per report format. Called on the runner's main thread only, in the order
/// listed. No reference handed to an operation may be kept beyond the call; writers copy what
/// they need.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  /// List mode: once, before the first listed check.
  virtual IoResult begin_listing() = 0;
  /// List mode: once per listed check; `kind` is "test".
  virtual IoResult check_listed(const CheckDescriptor& check, std::string_view kind) = 0;
  /// List mode: once, at the end.
  virtual IoResult end_listing(const ListCounts& counts) = 0;
  /// Run: once, before the first check is launched.
  virtual IoResult begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) = 0;
  /// Run: just before a check is launched.
  virtual IoResult check_started(const CheckDescriptor& check) = 0;
  /// Run: once for a check still running after the long-running period (several workers only).
  virtual IoResult check_running_long(const CheckDescriptor& check) = 0;
  /// Run: once per finished check, in completion order; `tally` does not yet count this result.
  virtual IoResult check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                  std::optional<CheckTime> time, std::string_view captured,
                                  const RunTally& tally) = 0;
  /// Run: once, at the end; true exactly when the tally's failed count is 0.
  virtual std::expected<bool, IoError> end_run(const RunTally& tally) = 0;
};

/// The writer of a run. The sink must outlive the writer.
std::unique_ptr<ReportWriter> make_run_writer(ReportFormat format, OutputSink& sink, bool color,
                                              bool multi_worker,
                                              std::optional<TimeOptions> time_options);

/// The writer of a listing: pretty (also for junit), terse or json, never coloured.
std::unique_ptr<ReportWriter> make_list_writer(ReportFormat format, OutputSink& sink);

}  // namespace checkrun

#endif
