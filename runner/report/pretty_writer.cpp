// The pretty report writer.
#include "runner/report/pretty_writer.hpp"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "runner/check/check_time.hpp"
#include "runner/report/console_text.hpp"

namespace checkrun {

namespace {

// The pieces written as one text (put_plain), put together on the stack when they are short, as
// a check's line nearly always is.
IoResult put_joined(OutputSink& sink, std::initializer_list<std::string_view> pieces) {
  // The size is summed first because it decides where the text is built; exactly 256 bytes still
  // fit on the stack.
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  std::array<char, 256> stack_text;
  // Declared outside the branch so that its storage is still alive when the view over it is
  // written at the end.
  std::string heap_text;
  char* out = stack_text.data();
  if (total > stack_text.size()) {
    heap_text.resize(total);
    out = heap_text.data();
  }
  std::size_t used = 0;
  for (const std::string_view piece : pieces) {
    piece.copy(out + used, piece.size());
    used += piece.size();
  }
  // The stack buffer starts uninitialised, so the view covers only the total bytes that the loop
  // has just filled.
  return put_plain(sink, std::string_view(out, total));
}

// The word that ends a check's line, and its colour.
std::pair<std::string_view, Color> outcome_word(CheckOutcome::Kind kind) {
  switch (kind) {
    case CheckOutcome::Kind::Passed: return {"ok", Color::Green};
    case CheckOutcome::Kind::Failed:
    case CheckOutcome::Kind::FailedWithMessage: return {"FAILED", Color::Red};
    case CheckOutcome::Kind::TimeLimitExceeded: return {"FAILED (time limit exceeded)", Color::Red};
    case CheckOutcome::Kind::Ignored: return {"ignored", Color::Yellow};
  }
  // Reached only for a value outside the enumerators, which is then reported as a failure.
  return {"FAILED", Color::Red};
}

// "1 test", "0 tests".
std::string count_phrase(std::uint64_t count, std::string_view word) {
  std::string text = std::to_string(count) + " ";
  text += word;
  if (count != 1) text += "s";
  return text;
}

}  // namespace

PrettyWriter::PrettyWriter(OutputSink& sink, const RunWriterSettings& settings)
    : sink_(sink), settings_(settings) {}

IoResult PrettyWriter::check_listed(const CheckDescriptor& check, std::string_view kind) {
  return put_plain(sink_, listed_line(check, kind));
}

IoResult PrettyWriter::end_listing(const ListCounts& counts) {
  // The blank line separates the entries from the summary, so an empty listing is just "0 tests, 0
  // benchmarks".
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
  if (settings_.multi_worker) return {};
  // Remembers that the cursor stands after "test NAME ... ", so that end_line_in_progress knows
  // there is a line to end. With several workers this is never set.
  head_open_ = true;
  return write_line_head(check);
}

IoResult PrettyWriter::crash_output(std::string_view captured) {
  if (captured.empty()) return {};
  if (head_open_) {
    head_open_ = false;
    head_interrupted_ = true;
    if (auto r = put_plain(sink_, "\n"); !r) return r;
  }
  // The check's own bytes, which go out as far as they can, as its printing would have: the
  // report's next write tells of a stream that fails.
  (void)sink_.write(captured);
  if (!captured.ends_with('\n')) (void)sink_.write("\n");
  (void)sink_.flush();
  return {};
}

IoResult PrettyWriter::check_running_long(const CheckDescriptor& check) {
  return put_plain(sink_, running_long_line(check));
}

IoResult PrettyWriter::check_finished(const CheckDescriptor& check, const CheckOutcome& outcome,
                                      std::optional<CheckTime> time, std::string_view /*captured*/,
                                      const RunTally& /*tally*/) {
  head_open_ = false;
  const bool head_now = settings_.multi_worker || std::exchange(head_interrupted_, false);
  const auto [word, color] = outcome_word(outcome.kind);
  // A check skipped while it ran names its reason after the word, uncoloured.
  const bool skipped = outcome.kind == CheckOutcome::Kind::Ignored && !outcome.message.empty();
  const std::string_view reason_gap = skipped ? ", " : "";
  const std::string_view reason = skipped ? std::string_view(outcome.message) : "";
  const bool timed = settings_.time_options && time;
  if (head_now && !settings_.color && !timed) {
    // The whole line at once: the same bytes in one write.
    return put_joined(sink_, {"test ", check.name, " ... ", word, reason_gap, reason, "\n"});
  }
  if (head_now) {
    if (auto r = write_line_head(check); !r) return r;
  }
  if (auto r = put_colored(sink_, settings_.color, word, color); !r) return r;
  if (skipped) {
    if (auto r = put_joined(sink_, {reason_gap, reason}); !r) return r;
  }
  if (timed) {
    if (auto r = write_time(check, *time); !r) return r;
  }
  return put_plain(sink_, "\n");
}

std::expected<bool, IoError> PrettyWriter::end_run(const RunTally& tally) {
  using Kind = CheckOutcome::Kind;
  // Unlike the failure sections below, this one is requested even when no check passed.
  if (settings_.show_output) {
    if (auto r = write_section(sink_, tally.results_of(Kind::Passed), "successes"); !r) {
      return std::unexpected(r.error());
    }
  }
  // The failed count covers time-limit failures too, so each list is tested on its own. With one
  // timeout as the sole failure, the plain section is left out and only the time-limit section
  // appears.
  if (tally.failed != 0) {
    const auto failures = tally.results_of(Kind::Failed, Kind::FailedWithMessage);
    if (!failures.empty()) {
      if (auto r = write_section(sink_, failures, "failures"); !r) {
        return std::unexpected(r.error());
      }
    }
    const auto time_failures = tally.results_of(Kind::TimeLimitExceeded);
    if (!time_failures.empty()) {
      if (auto r = write_section(sink_, time_failures, "failures (time limit exceeded)"); !r) {
        return std::unexpected(r.error());
      }
    }
  }
  if (auto r = write_result_line(sink_, settings_.color, tally); !r) {
    return std::unexpected(r.error());
  }
  return tally.failed == 0;
}

IoResult PrettyWriter::write_line_head(const CheckDescriptor& check) {
  return put_joined(sink_, {"test ", check.name, " ... "});
}

// Call only when the settings hold time options, as check_finished ensures: the limits are read
// from them without a further test.
IoResult PrettyWriter::write_time(const CheckDescriptor& check, CheckTime time) {
  const std::string text = " <" + time.text() + ">";
  if (!settings_.color) return put_plain(sink_, text);
  const TimeLimits limits = limits_for(*settings_.time_options, check.kind);
  // The critical limit is tested first, since a time that reaches it normally reaches the warn
  // limit as well. Both are inclusive: with warn 50 and critical 100, 100 is red, 50 is yellow and
  // 49 stays plain.
  if (time.duration >= limits.critical) return put_colored(sink_, true, text, Color::Red);
  if (time.duration >= limits.warn) return put_colored(sink_, true, text, Color::Yellow);
  return put_plain(sink_, text);
}

}  // namespace checkrun
