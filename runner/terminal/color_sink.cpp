// The colour sink on standard output, and the choices of sink and colour.
#include "runner/terminal/color_sink.hpp"

#include <cstddef>
#include <utility>

#include "runner/base/report_deadline.hpp"

namespace checkrun {

namespace {

// What the sink holds at most of a line before it writes it out.
constexpr std::size_t FULL_BUFFER = 64 * 1024;

}  // namespace

ColorSink::ColorSink(ColorTerminal terminal, int fd) : terminal_(std::move(terminal)), fd_(fd) {}

ColorSink::~ColorSink() { (void)flush(); }

IoResult ColorSink::write(std::string_view bytes) {
  pending_.append(bytes);
  // Line-buffered like a terminal stream: writers that never flush (JSON lines) still get
  // each line out at its line feed, and a line longer than the buffer out as the buffer fills,
  // so that a long line handed over in pieces is never held whole.
  if (bytes.find('\n') != std::string_view::npos || pending_.size() >= FULL_BUFFER) return flush();
  return {};
}

IoResult ColorSink::flush() {
  // Cleared whatever the write gives, keeping its capacity for the next piece.
  IoResult written = write_report_fd(fd_, pending_);
  pending_.clear();
  return written;
}

std::expected<bool, IoError> ColorSink::set_foreground(Color color) {
  auto sequence = terminal_.foreground(static_cast<std::uint32_t>(color));
  if (!sequence) return std::unexpected(std::move(sequence.error()));
  if (!*sequence) return false;
  pending_.append(**sequence);
  return true;
}

std::expected<bool, IoError> ColorSink::reset() {
  auto sequence = terminal_.reset();
  if (!sequence) return std::unexpected(std::move(sequence.error()));
  if (!*sequence) return false;
  pending_.append(**sequence);
  // Out at once with the word before it, so a reader on a pipe never sees half-coloured text.
  if (auto flushed = flush(); !flushed) return std::unexpected(std::move(flushed.error()));
  return true;
}

std::unique_ptr<OutputSink> make_stdout_sink(const EnvLookup& env, bool color) {
  if (!color) return std::make_unique<StdoutSink>();
  if (auto terminal = ColorTerminal::from_environment(env)) {
    return std::make_unique<ColorSink>(std::move(*terminal), report_output_fd());
  }
  return std::make_unique<StdoutSink>();
}

}  // namespace checkrun
