// The two write primitives of the reports, standard output and the in-memory sink.
#include "runner/base/output_sink.hpp"

#include <cerrno>
#include <unistd.h>

namespace checkrun {

IoResult put_plain(OutputSink& sink, std::string_view text) {
  if (auto written = sink.write(text); !written) return written;
  return sink.flush();
}

IoResult put_colored(OutputSink& sink, bool color_on, std::string_view word, Color color) {
  if (color_on) {
    if (auto set = sink.set_foreground(color); !set) return std::unexpected(std::move(set.error()));
  }
  if (auto written = sink.write(word); !written) return written;
  if (color_on) {
    // The reset goes out even when no colour was set: the terminal may lack that colour while
    // an earlier attribute is still in force.
    if (auto reset = sink.reset(); !reset) return std::unexpected(std::move(reset.error()));
  }
  return sink.flush();
}

IoResult StdoutSink::write(std::string_view bytes) { return write_all_fd(STDOUT_FILENO, bytes); }

IoResult StdoutSink::flush() { return {}; }

IoResult MemorySink::write(std::string_view bytes) {
  bytes_.append(bytes);
  return {};
}

IoResult MemorySink::flush() { return {}; }

IoResult write_all_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    // A write that accepts nothing for a non-empty buffer would loop for ever.
    if (n == 0) return std::unexpected(IoError::from_errno(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace checkrun
