// Writing a file under a temporary name and renaming it into place when it is complete.
#include "runner/base/pending_file.hpp"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace checkrun {

std::expected<PendingFile, IoError> PendingFile::create(const std::string& path) {
  // A document left by an earlier run would pass for this one's.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(IoError::from_errno(errno));
  }
  std::string partial = path + "." + std::to_string(::getpid()) + ".partial";
  auto sink = FileSink::create(partial);
  if (!sink) return std::unexpected(std::move(sink.error()));
  return PendingFile(path, std::move(partial), std::move(*sink));
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      partial_(std::exchange(other.partial_, {})),
      sink_(std::move(other.sink_)) {
  other.sink_.reset();
}

PendingFile::~PendingFile() {
  sink_.reset();
  if (!partial_.empty()) (void)::unlink(partial_.c_str());
}

IoResult PendingFile::put_in_place() {
  sink_.reset();
  if (::rename(partial_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    (void)::unlink(partial_.c_str());
    partial_.clear();
    return std::unexpected(IoError::from_errno(error));
  }
  partial_.clear();
  return {};
}

}  // namespace checkrun
