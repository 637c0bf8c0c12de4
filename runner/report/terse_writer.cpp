// The terse report writer.
#include "runner/report/terse_writer.hpp"

#include <string>

#include "runner/report/console_text.hpp"

namespace checkrun {

namespace {

// A line holds at most this many marks before the counter ends it.
constexpr std::uint64_t MARKS_PER_LINE = 87;

}  // namespace

TerseWriter::TerseWriter(OutputSink& sink, const RunWriterSettings& settings)
    : sink_(sink), color_(settings.color), show_output_(settings.show_output) {}

IoResult TerseWriter::check_listed(const CheckDescriptor& check, std::string_view kind) {
  return put_plain(sink_, listed_line(check, kind));
}

IoResult TerseWriter::begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) {
  // Kept as the right-hand number of the progress counter, which would show 0 if marks were
  // written before this event.
  total_ = count;
  return put_plain(sink_, run_header(count, seed));
}

IoResult TerseWriter::check_running_long(const CheckDescriptor& check) {
  return put_plain(sink_, running_long_line(check));
}

IoResult TerseWriter::crash_output(std::string_view captured) {
  if (captured.empty()) return {};
  // A line of marks ends as a full one does, with the progress counter.
  if (column_ != 0) {
    if (auto r = write_progress(); !r) return r;
    if (auto r = sink_.flush(); !r) return r;
  }
  // The check's own bytes, which go out as far as they can, as its printing would have: the
  // report's next write tells of a stream that fails.
  (void)sink_.write(captured);
  if (!captured.ends_with('\n')) (void)sink_.write("\n");
  (void)sink_.flush();
  return {};
}

IoResult TerseWriter::check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                     std::optional<CheckTime> /*time*/,
                                     std::string_view /*captured*/, const RunTally& /*tally*/) {
  // Passed and ignored checks add a mark to the current line; the three failing kinds leave the
  // switch and get a line of their own.
  switch (outcome.kind) {
    case CheckOutcome::Kind::Passed: return write_mark(".", Color::Green);
    case CheckOutcome::Kind::Ignored: return write_mark("i", Color::Yellow);
    case CheckOutcome::Kind::Failed:
    case CheckOutcome::Kind::FailedWithMessage:
    case CheckOutcome::Kind::TimeLimitExceeded: break;
  }
  return write_failure_line(check);
}

std::expected<bool, IoError> TerseWriter::end_run(const RunTally& tally) {
  using Kind = CheckOutcome::Kind;
  if (show_output_) {
    if (auto r = write_section(sink_, tally.results_of(Kind::Passed), "successes"); !r) {
      return std::unexpected(r.error());
    }
  }
  // The section stands even when only time failures made the count: this report has no
  // section for those.
  if (tally.failed != 0) {
    if (auto r = write_section(sink_, tally.results_of(Kind::Failed, Kind::FailedWithMessage),
                               "failures");
        !r) {
      return std::unexpected(r.error());
    }
  }
  if (auto r = write_result_line(sink_, color_, tally); !r) return std::unexpected(r.error());
  return tally.failed == 0;
}

IoResult TerseWriter::write_mark(std::string_view mark, Color color) {
  if (auto r = put_colored(sink_, color_, mark, color); !r) return r;
  // Counted only after the mark was written, and before the counter below, which must include it.
  ++results_;
  ++column_;
  // Since write_progress sets the column back to 0, this holds at the 87th mark: 87 % 88 is 87,
  // and with 200 checks the first full line ends in " 87/200". The next mark starts again at
  // column 1.
  if (column_ % (MARKS_PER_LINE + 1) == MARKS_PER_LINE) return write_progress();
  return {};
}

IoResult TerseWriter::write_progress() {
  // Reset before the write, because the line feed at the end of the counter starts a new line.
  column_ = 0;
  return put_plain(sink_, " " + std::to_string(results_) + "/" + std::to_string(total_) + "\n");
}

IoResult TerseWriter::write_failure_line(const CheckDescriptor& check) {
  // Ends a partly filled line so that the name starts in the first column. After 5 marks of 10, "
  // 5/10" is written first; this failure is not in that number yet.
  if (column_ != 0) {
    if (auto r = write_progress(); !r) return r;
  }
  // A failure line counts as a result but not as a mark, so the next counter includes it while the
  // column stays 0.
  ++results_;
  if (auto r = put_plain(sink_, check.name + " --- "); !r) return r;
  if (auto r = put_colored(sink_, color_, "FAILED", Color::Red); !r) return r;
  return put_plain(sink_, "\n");
}

}  // namespace checkrun
