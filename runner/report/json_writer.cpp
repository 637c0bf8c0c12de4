// The JSON event stream writer.
#include "runner/report/json_writer.hpp"

#include <string>

#include "runner/report/json_text.hpp"
#include "runner/report/text_decode.hpp"

namespace checkrun {

namespace {

// A JSON string of the text; bytes that are not well-formed UTF-8 become U+FFFD, so that every
// line is valid UTF-8 JSON whatever a name or a message holds.
std::string quoted(std::string_view text) {
  return "\"" + json_escape(decode_utf8_lossy(text)) + "\"";
}

std::string number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

JsonWriter::JsonWriter(OutputSink& sink, const RunWriterSettings& settings)
    : sink_(sink), show_output_(settings.show_output) {}

IoResult JsonWriter::begin_listing() {
  return sink_.write("{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
}

IoResult JsonWriter::check_listed(const CheckDescriptor& check, std::string_view kind) {
  return sink_.write("{ \"type\": " + quoted(kind) + ", \"event\": \"discovered\", \"name\": " +
                     quoted(check.name) + ", \"ignore\": " + (check.ignore ? "true" : "false") +
                     ", \"ignore_message\": " + quoted(check.ignore_message.value_or("")) +
                     ", \"source_path\": " + quoted(check.source_path) + ", \"start_line\": " +
                     number(check.start_line) + ", \"start_col\": " + number(check.start_col) +
                     ", \"end_line\": " + number(check.end_line) +
                     ", \"end_col\": " + number(check.end_col) + " }\n");
}

IoResult JsonWriter::end_listing(const ListCounts& counts) {
  return sink_.write(
      "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": " + number(counts.checks) +
      ", \"benchmarks\": 0, \"total\": " + number(counts.checks) +
      ", \"ignored\": " + number(counts.ignored) + " }\n");
}

IoResult JsonWriter::begin_run(std::uint64_t count, std::optional<std::uint64_t> seed) {
  std::string line =
      "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": " + number(count);
  if (seed) line += ", \"shuffle_seed\": " + number(*seed);
  line += " }\n";
  return sink_.write(line);
}

IoResult JsonWriter::check_started(const CheckDescriptor& check) {
  return sink_.write(
      "{ \"type\": \"test\", \"event\": \"started\", \"name\": " + quoted(check.name) + " }\n");
}

IoResult JsonWriter::check_running_long(const CheckDescriptor& check) {
  return sink_.write(
      "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": " + quoted(check.name) + " }\n");
}

IoResult JsonWriter::check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                    std::optional<CheckTime> time, std::string_view captured,
                                    const RunTally& /*tally*/) {
  using Kind = CheckOutcome::Kind;
  std::string event;
  switch (outcome.kind) {
    case Kind::Passed: event = "ok"; break;
    case Kind::Ignored: event = "ignored"; break;
    default: event = "failed"; break;
  }
  std::string line =
      "{ \"type\": \"test\", \"name\": " + quoted(check.name) + ", \"event\": \"" + event + "\"";
  if (time) line += ", \"exec_time\": " + shortest_seconds(time->duration);
  if (!captured.empty() && (outcome.kind != Kind::Passed || show_output_)) {
    line += ", \"stdout\": " + quoted(captured);
  }
  if (outcome.kind == Kind::FailedWithMessage) line += ", \"message\": " + quoted(outcome.message);
  if (outcome.kind == Kind::Ignored && check.ignore_message) {
    line += ", \"message\": " + quoted(*check.ignore_message);
  }
  if (outcome.kind == Kind::TimeLimitExceeded) line += ", \"reason\": \"time limit exceeded\"";
  line += " }\n";
  return sink_.write(line);
}

std::expected<bool, IoError> JsonWriter::end_run(const RunTally& tally) {
  const bool ok = tally.failed == 0;
  std::string line =
      std::string("{ \"type\": \"suite\", \"event\": \"") + (ok ? "ok" : "failed") +
      "\", \"passed\": " + number(tally.passed) + ", \"failed\": " + number(tally.failed) +
      ", \"ignored\": " + number(tally.ignored) + ", \"measured\": " + number(tally.measured) +
      ", \"filtered_out\": " + number(tally.filtered_out);
  if (tally.suite_time) line += ", \"exec_time\": " + shortest_seconds(tally.suite_time->duration);
  line += " }\n";
  if (auto r = sink_.write(line); !r) return std::unexpected(r.error());
  return ok;
}

}  // namespace checkrun
