// The log file of a run or a listing (--logfile): one line per result or listed check.
#ifndef RUNNER_RUN_LOG_FILE_HPP
#define RUNNER_RUN_LOG_FILE_HPP

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <checkrun/checkrun.hpp>

#include "runner/base/file_sink.hpp"
#include "runner/base/io_error.hpp"
#include "runner/check/check_time.hpp"
#include "runner/report/run_tally.hpp"

namespace checkrun {

/// An open log file. Move-only; closes on destruction. Used from the main thread only.
class LogFile {
 public:
  /// Creates the file or truncates it, write-only, with permission bits 0666 before the umask.
  static std::expected<LogFile, IoError> create(const std::string& path);

  /// Writes one whole line; `line` must end with its line end.
  IoResult write_line(std::string_view line);

 private:
  explicit LogFile(FileSink file) : file_(std::move(file)) {}
  FileSink file_;
};

/// The line of one result: "OUTCOME NAME", then " <TIME>" when a time is given, then "\n".
/// Pure.
std::string result_log_line(const CheckDescriptor& check, const CheckOutcome& outcome,
                            const std::optional<CheckTime>& time);

/// The line of one listed check: "KIND NAME\n". Pure.
std::string listing_log_line(std::string_view kind, const CheckDescriptor& check);

}  // namespace checkrun

#endif
