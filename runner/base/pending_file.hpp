// A file that appears at its path only once it is complete: written under a temporary name
// beside the path, and renamed into place.
#ifndef RUNNER_BASE_PENDING_FILE_HPP
#define RUNNER_BASE_PENDING_FILE_HPP

#include <expected>
#include <optional>
#include <string>

#include "runner/base/file_sink.hpp"
#include "runner/base/io_error.hpp"

namespace checkrun {

/// A document for another program to read (a build system's report file), which must be whole
/// or not there at all: whatever is at the path is removed when the file is made, the bytes go to
/// "PATH.PID.partial" beside it, and put_in_place() renames that to the path. A pending file that
/// is never put in place is removed with its sink; one whose process is killed leaves only the
/// partial file, never a cut document at the path.
class PendingFile {
 public:
  /// Removes what is at `path` and creates the partial file (mode 0666 before the umask).
  static std::expected<PendingFile, IoError> create(const std::string& path);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  /// Where the bytes go until the file is put in place.
  OutputSink& sink() { return *sink_; }

  /// Closes the partial file and renames it to the path. Once only.
  IoResult put_in_place();

 private:
  PendingFile(std::string path, std::string partial, FileSink sink)
      : path_(std::move(path)), partial_(std::move(partial)), sink_(std::move(sink)) {}

  std::string path_;
  std::string partial_;  ///< empty once put in place or moved from
  std::optional<FileSink> sink_;
};

}  // namespace checkrun

#endif
