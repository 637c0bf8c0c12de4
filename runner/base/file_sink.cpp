// Writing a report to a file.
#include "runner/base/file_sink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace checkrun {

std::expected<FileSink, IoError> FileSink::create(const std::string& path) {
  int fd;
  // Every write goes to the end of the file as it is then, so that two runs writing one file
  // put their lines between each other's instead of over them.
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  return FileSink(fd);
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
FileSink::FileSink(FileSink&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileSink& FileSink::operator=(FileSink&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult FileSink::write(std::string_view bytes) { return write_all_fd(fd_, bytes); }

IoResult FileSink::flush() { return {}; }

}  // namespace checkrun
