// The pretty report writer.
#include "runner/report/pretty_writer.hpp"

#include <string>

#include "runner/report/console_text.hpp"
#include "runner/report/time_limits.hpp"

namespace checkrun {

namespace {

// "1 test", "0 tests".
std::string count_phrase(std::uint64_t count, std::string_view word) {
  std::string text = std::to_string(count) + " ";
  text += word;
  if (count != 1) text += "s";
  return text;
}

}  // namespace

PrettyWriter::PrettyWriter(OutputSink& sink, bool color, bool multi_worker,
                           std::optional<TimeOptions> time_options)
    : sink_(sink), color_(color), multi_worker_(multi_worker), time_options_(time_options) {}

IoResult PrettyWriter::begin_listing() { return {}; }

IoResult PrettyWriter::check_listed(const CheckDescriptor& check, std::string_view kind) {
  return put_plain(sink_, listed_line(check, kind));
}

IoResult PrettyWriter::end_listing(const ListCounts& counts) {
  if (counts.checks != 0) {
    if (auto r = put_plain(sink_, "\n"); !r) return r;
  }
  // Benchmarks are never listed on their own: every listed entry is a test.
  return put_plain(sink_, count_phrase(counts.checks, "test") + ", 0 benchmarks\n");
}

IoResult PrettyWriter::begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) {
  return put_plain(sink_, run_header(count, seed));
}

IoResult PrettyWriter::check_started(const CheckDescriptor& check) {
  // With several workers lines would interleave, so the head waits for the result.
  if (multi_worker_) return {};
  return write_line_head(check);
}

IoResult PrettyWriter::check_running_long(const CheckDescriptor& check) {
  return put_plain(sink_, running_long_line(check));
}

IoResult PrettyWriter::check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                      std::optional<CheckTime> time, std::string_view /*captured*/,
                                      const RunTally& /*tally*/) {
  if (multi_worker_) {
    if (auto r = write_line_head(check); !r) return r;
  }
  IoResult word;
  switch (outcome.kind) {
    case CheckOutcome::Kind::Passed: word = put_colored(sink_, color_, "ok", Color::Green); break;
    case CheckOutcome::Kind::Failed:
    case CheckOutcome::Kind::FailedWithMessage:
      word = put_colored(sink_, color_, "FAILED", Color::Red);
      break;
    case CheckOutcome::Kind::TimeLimitExceeded:
      word = put_colored(sink_, color_, "FAILED (time limit exceeded)", Color::Red);
      break;
    case CheckOutcome::Kind::Ignored:
      word = put_colored(sink_, color_, "ignored", Color::Yellow);
      break;
  }
  if (!word) return word;
  if (time_options_ && time) {
    if (auto r = write_time(check, *time); !r) return r;
  }
  return put_plain(sink_, "\n");
}

std::expected<bool, IoError> PrettyWriter::end_run(const RunTally& tally) {
  if (tally.show_output) {
    if (auto r = write_section(sink_, tally.successes, "successes"); !r) {
      return std::unexpected(r.error());
    }
  }
  if (tally.failed != 0) {
    if (!tally.failures.empty()) {
      if (auto r = write_section(sink_, tally.failures, "failures"); !r) {
        return std::unexpected(r.error());
      }
    }
    if (!tally.time_failures.empty()) {
      if (auto r = write_section(sink_, tally.time_failures, "failures (time limit exceeded)"); !r) {
        return std::unexpected(r.error());
      }
    }
  }
  if (auto r = write_result_line(sink_, color_, tally); !r) return std::unexpected(r.error());
  return tally.failed == 0;
}

IoResult PrettyWriter::write_line_head(const CheckDescriptor& check) {
  return put_plain(sink_, "test " + check.name + " ... ");
}

IoResult PrettyWriter::write_time(const CheckDescriptor& check, CheckTime time) {
  const std::string text = " <" + time.text() + ">";
  if (!color_) return put_plain(sink_, text);
  const TimeLimits limits = limits_for(*time_options_, check.kind);
  if (time.duration >= limits.critical) return put_colored(sink_, true, text, Color::Red);
  if (time.duration >= limits.warn) return put_colored(sink_, true, text, Color::Yellow);
  return put_plain(sink_, text);
}

}  // namespace checkrun
