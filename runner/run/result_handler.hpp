// What becomes of a check's result on the main thread.
#ifndef RUNNER_RUN_RESULT_HANDLER_HPP
#define RUNNER_RUN_RESULT_HANDLER_HPP

#include <cstdint>

#include <checkrun/checkrun.hpp>

#include "runner/base/io_error.hpp"
#include "runner/check/check_outcome.hpp"
#include "runner/report/report_writer.hpp"
#include "runner/report/run_tally.hpp"
#include "runner/run/log_file.hpp"

namespace checkrun {

/// What becomes of a check's result on the main thread, in this order: its log line, its report
/// and its count.
class ResultHandler {
 public:
  ResultHandler(ReportWriter& writer, LogFile* log, RunTally& tally)
      : writer_(writer), log_(log), tally_(tally) {}

  /// Hands a crashed check's early copy of its output to the writer.
  IoResult crash_output(std::string_view captured) { return writer_.crash_output(captured); }

  /// The check of a result already handled, by id; null when there is none.
  const CheckDescriptor* handled(std::uint64_t id) const {
    for (const CompletedCheck& result : tally_.results) {
      if (result.id == id) return result.descriptor;
    }
    return nullptr;
  }

  /// Writes the result's log line, hands it to the writer and counts it. A failed log line
  /// keeps the result from the writer; the result is counted either way, and the first I/O
  /// error is given back.
  IoResult handle(CompletedCheck&& result);

 private:
  ReportWriter& writer_;
  LogFile* log_;
  RunTally& tally_;
};

}  // namespace checkrun

#endif
