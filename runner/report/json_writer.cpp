// The JSON event stream writer.
#include "runner/report/json_writer.hpp"

#include <string>
#include <vector>

#include "runner/report/chunked_text.hpp"
#include "runner/report/json_text.hpp"

namespace checkrun {

namespace {

// A JSON string of the text; bytes that are not well-formed UTF-8 become U+FFFD, so that every
// line is valid UTF-8 JSON whatever a name or a message holds.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  ChunkedText escaped(out);
  json_lossy_escape_to(text, escaped);
  out.push_back('"');
  return out;
}

// quoted(), appended to `out` as it goes.
void append_quoted(ChunkedText& out, std::string_view text) {
  out.push_back('"');
  json_lossy_escape_to(text, out);
  out.push_back('"');
}

std::string number(std::uint64_t n) { return std::to_string(n); }

// `, "tags": ["slow", "net"]` for a check that carries tags; nothing for one that carries none.
std::string tags_member(const std::vector<std::string>& tags) {
  if (tags.empty()) return {};
  std::string out = ", \"tags\": [";
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i != 0) out += ", ";
    out += quoted(tags[i]);
  }
  out += "]";
  return out;
}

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
                     ", \"end_col\": " + number(check.end_col) + tags_member(check.tags) + " }\n");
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
  // Without a seed the key is left out altogether, not written as null.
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
  std::string_view event = "failed";
  if (outcome.kind == Kind::Passed) event = "ok";
  if (outcome.kind == Kind::Ignored) event = "ignored";
  // The line is one write when it fits the bound; a longer one (a check's large output) goes out
  // in writes of the bound as it is escaped, so that the output is never held twice.
  ChunkedText line(line_, sink_);
  line.append("{ \"type\": \"test\", \"name\": ");
  append_quoted(line, check.name);
  line.append(", \"event\": \"");
  line.append(event);
  line.push_back('"');
  if (time) {
    line.append(", \"exec_time\": ");
    line.append(shortest_seconds(time->duration));
  }
  if (!captured.empty() && (outcome.kind != Kind::Passed || show_output_)) {
    line.append(", \"stdout\": ");
    append_quoted(line, captured);
  }
  if (outcome.kind == Kind::FailedWithMessage) {
    line.append(", \"message\": ");
    append_quoted(line, outcome.message);
  }
  if (const std::optional<std::string_view> reason = ignore_reason(check, outcome)) {
    line.append(", \"message\": ");
    append_quoted(line, *reason);
  }
  if (outcome.kind == Kind::TimeLimitExceeded) line.append(", \"reason\": \"time limit exceeded\"");
  line.append(" }\n");
  return line.finish();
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
  // A failed write returns its error in place of the verdict, so a caller must check for a value
  // before reading the bool: false means that checks failed, not that writing did.
  if (auto r = sink_.write(line); !r) return std::unexpected(r.error());
  return ok;
}

}  // namespace checkrun
