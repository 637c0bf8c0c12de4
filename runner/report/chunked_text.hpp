// Report text put together in a buffer of bounded size on its way to a sink.
#ifndef RUNNER_REPORT_CHUNKED_TEXT_HPP
#define RUNNER_REPORT_CHUNKED_TEXT_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "runner/base/io_error.hpp"
#include "runner/base/output_sink.hpp"

namespace checkrun {

/// The most a writer holds of a piece of its report before the piece goes to the sink: a piece up
/// to this size reaches the sink in one write, a longer one in writes of this size and the rest.
inline constexpr std::size_t WRITE_BOUND = std::size_t{1} << 20;

/// Text appended piece by piece into a caller's buffer. Made with a sink, it hands the buffer to
/// the sink in one write whenever `bound` bytes are held (flushing after each write when asked)
/// and the rest at finish(), so that a report piece made from a check's output, however long,
/// costs at most `bound` bytes beside the output itself. Made without one, it only appends: the
/// buffer then holds the whole text.
class ChunkedText {
 public:
  explicit ChunkedText(std::string& buffer) : buffer_(buffer) {}
  ChunkedText(std::string& buffer, OutputSink& sink, bool flush_each = false,
              std::size_t bound = WRITE_BOUND)
      : buffer_(buffer), sink_(&sink), bound_(bound), flush_each_(flush_each) {}
  ChunkedText(const ChunkedText&) = delete;
  ChunkedText& operator=(const ChunkedText&) = delete;

  void append(std::string_view piece) {
    if (sink_ != nullptr && buffer_.size() + piece.size() > bound_) {
      spill(piece);
    } else {
      buffer_.append(piece);
    }
  }

  void push_back(char c) {
    buffer_.push_back(c);
    if (sink_ != nullptr && buffer_.size() >= bound_) write_held();
  }

  /// Writes what is held (and flushes, when asked to after each write); the first error of any
  /// write since the text was made. Nothing is written after an error.
  IoResult finish();

 private:
  void spill(std::string_view piece);
  void write_held();

  std::string& buffer_;
  OutputSink* sink_ = nullptr;
  std::size_t bound_ = WRITE_BOUND;
  bool flush_each_ = false;
  IoResult error_{};
};

}  // namespace checkrun

#endif
