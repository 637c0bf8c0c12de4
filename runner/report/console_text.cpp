// Shared pieces of the human-readable reports.
#include "runner/report/console_text.hpp"

#include <algorithm>

#include "runner/check/outcome_text.hpp"
#include "runner/report/text_decode.hpp"

namespace checkrun {

// Builds the text that the human-readable reports share and sends sections and the result line to
// a sink. The string builders touch no sink, while the two writers send their text piece by piece
// and return at the first error, so a failed write can leave a section or result line half
// written. Nothing is kept between calls; all input comes from the arguments.
std::string run_header(std::uint64_t count, std::optional<std::uint64_t> seed) {
  std::string text = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
  if (seed) text += " (shuffle seed: " + std::to_string(*seed) + ")";
  text += "\n";
  return text;
}

std::string running_long_line(const CheckDescriptor& check) {
  return "test " + running_long_text(check.name) + "\n";
}

std::string listed_line(const CheckDescriptor& check, std::string_view kind) {
  std::string line = check.name;
  line += ": ";
  line += kind;
  line += "\n";
  return line;
}

IoResult write_section(OutputSink& sink, const std::vector<const CompletedCheck*>& entries,
                       std::string_view title) {
  const std::string header = "\n" + std::string(title) + ":\n";
  if (auto r = put_plain(sink, header); !r) return r;

  std::vector<std::string_view> names;
  names.reserve(entries.size());
  // An entry that captured nothing still gets a block when it failed with a message, since its
  // note is printed there. Any other entry without output appears in the name list alone.
  const auto shown = [](const CompletedCheck* entry) {
    return !entry->captured.empty() || entry->outcome.kind == CheckOutcome::Kind::FailedWithMessage;
  };
  for (const CompletedCheck* entry : entries) names.push_back(entry->descriptor->name);
  if (std::any_of(entries.begin(), entries.end(), shown)) {
    if (auto r = put_plain(sink, "\n"); !r) return r;
    // The blocks go to the sink as they are decoded, in writes of a bounded size each flushed,
    // so that output of any size is never held twice.
    std::string buffer;
    ChunkedText block(buffer, sink, /*flush_each=*/true);
    for (const CompletedCheck* entry : entries) {
      if (!shown(entry)) continue;
      block.append("---- ");
      block.append(entry->descriptor->name);
      block.append(" stdout ----\n");
      decode_utf8_lossy_to(entry->captured, block);
      if (entry->outcome.kind == CheckOutcome::Kind::FailedWithMessage) {
        // Decoded after the bytes as if joined to them: the note starts with an ASCII byte.
        block.append("note: ");
        decode_utf8_lossy_to(entry->outcome.message, block);
      }
      block.push_back('\n');
    }
    // The block may still hold text below its bound, so it must be finished before the closing
    // header goes straight to the same sink, or the two would swap places. This is also where a
    // write error from the loop surfaces, as the appends return nothing.
    if (auto r = block.finish(); !r) return r;
  }
  if (auto r = put_plain(sink, header); !r) return r;

  // Sorts the views, not the entries, so the blocks above keep the caller's order.
  std::stable_sort(names.begin(), names.end());
  for (std::string_view name : names) {
    std::string line = "    ";
    line += name;
    line += "\n";
    if (auto r = put_plain(sink, line); !r) return r;
  }
  return {};
}

IoResult write_result_line(OutputSink& sink, bool color, const RunTally& tally) {
  if (auto r = put_plain(sink, "\ntest result: "); !r) return r;
  // The failed counter alone decides the verdict: 0 failed with 3 ignored still reads "ok".
  const bool ok = tally.failed == 0;
  if (auto r = put_colored(sink, color, ok ? "ok" : "FAILED", ok ? Color::Green : Color::Red); !r) {
    return r;
  }
  std::string counts = ". " + std::to_string(tally.passed) + " passed; " +
                       std::to_string(tally.failed) + " failed; " + std::to_string(tally.ignored) +
                       " ignored; " + std::to_string(tally.measured) + " measured; " +
                       std::to_string(tally.filtered_out) + " filtered out";
  if (auto r = put_plain(sink, counts); !r) return r;
  if (tally.suite_time) {
    if (auto r = put_plain(sink, "; finished in " + tally.suite_time->text()); !r) return r;
  }
  return put_plain(sink, "\n\n");
}

}  // namespace checkrun
