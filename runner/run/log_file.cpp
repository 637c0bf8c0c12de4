// Creating the log file and forming its lines.
#include "runner/run/log_file.hpp"

#include <utility>

#include "runner/base/output_sink.hpp"

namespace checkrun {

namespace {

std::string outcome_word(const CheckOutcome& outcome, const CheckDescriptor& check) {
  using Kind = CheckOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Passed: return "ok";
    case Kind::Failed: return "failed";
    case Kind::FailedWithMessage: return "failed: " + outcome.message;
    case Kind::Ignored: {
      const std::optional<std::string_view> reason = ignore_reason(check, outcome);
      return reason ? "ignored: " + std::string(*reason) : "ignored";
    }
    case Kind::TimeLimitExceeded: return "failed (time limit exceeded)";
  }
  return "failed";
}

}  // namespace

std::expected<LogFile, IoError> LogFile::create(const std::string& path) {
  auto file = FileSink::create(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return LogFile(std::move(*file));
}

IoResult LogFile::write_line(std::string_view line) {
  // The line goes out in one write call (retried only for a short write), so a reader of the
  // log never sees half a line.
  return file_.write(line);
}

std::string result_log_line(const CheckDescriptor& check, const CheckOutcome& outcome,
                            const std::optional<CheckTime>& time) {
  std::string line = outcome_word(outcome, check);
  line += ' ';
  line += check.name;
  if (time) {
    line += " <";
    line += time->text();
    line += '>';
  }
  line += '\n';
  return line;
}

std::string listing_log_line(std::string_view kind, const CheckDescriptor& check) {
  std::string line(kind);
  line += ' ';
  line += check.name;
  line += '\n';
  return line;
}

}  // namespace checkrun
