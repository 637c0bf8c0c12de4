// A report written to a file of its own beside standard output.
#ifndef RUNNER_BASE_FILE_SINK_HPP
#define RUNNER_BASE_FILE_SINK_HPP

#include <expected>
#include <string>
#include <string_view>

#include "runner/base/io_error.hpp"
#include "runner/base/output_sink.hpp"

namespace checkrun {

/// A file, created or truncated when the sink is made; every write goes straight to its end.
class FileSink final : public OutputSink {
 public:
  /// Opens `path` for writing (created with mode 0666 before the umask, or truncated).
  static std::expected<FileSink, IoError> create(const std::string& path);

  FileSink(FileSink&& other) noexcept;
  FileSink& operator=(FileSink&& other) noexcept;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override;

  IoResult write(std::string_view bytes) override;
  IoResult flush() override;

 private:
  explicit FileSink(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace checkrun

#endif
