// Where report writers write, and the two primitives they write with.
#ifndef RUNNER_BASE_OUTPUT_SINK_HPP
#define RUNNER_BASE_OUTPUT_SINK_HPP

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "runner/base/io_error.hpp"

namespace checkrun {

/// Terminal colour numbers used by the reports.
enum class Color : std::uint32_t { Red = 1, Green = 2, Yellow = 3 };

/// A byte stream for reports: standard output, a colour terminal on it, or memory in tests.
/// Called from the runner's main thread only.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  /// Writes all bytes or fails with the first error; bytes already accepted stay written.
  virtual IoResult write(std::string_view bytes) = 0;
  virtual IoResult flush() = 0;
  /// Writes the sequence that sets the foreground colour; false when nothing was written.
  virtual std::expected<bool, IoError> set_foreground(Color) { return false; }
  /// Writes the sequence that resets the attributes; false when nothing was written.
  virtual std::expected<bool, IoError> reset() { return false; }
};

/// Writes the text, then flushes.
IoResult put_plain(OutputSink& sink, std::string_view text);

/// With colour on: foreground, the word, reset (written even when no colour was set), flush.
/// With colour off: the word, flush.
IoResult put_colored(OutputSink& sink, bool color_on, std::string_view word, Color color);

/// The descriptor of the reports on standard output: descriptor 1, or the duplicate of it that
/// keep_report_output made.
int report_output_fd();

/// Makes the reports' own duplicate of descriptor 1 (closed on exec), so that a check that closes
/// descriptor 1, or closes it and opens a file there, leaves the reports where they were going.
/// Without a descriptor to spare the reports stay on descriptor 1. Idempotent; called on the main
/// thread before any check runs.
void keep_report_output();

/// Standard output (report_output_fd()), unbuffered: every write goes straight to the descriptor.
class StdoutSink : public OutputSink {
 public:
  IoResult write(std::string_view bytes) override;
  IoResult flush() override;
};

/// Collects everything in memory; never fails. For tests.
class MemorySink : public OutputSink {
 public:
  IoResult write(std::string_view bytes) override;
  IoResult flush() override;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// write_all (lib/fd_io.hpp) with its failure as an IoError.
IoResult write_all_fd(int fd, std::string_view bytes);

}  // namespace checkrun

#endif
