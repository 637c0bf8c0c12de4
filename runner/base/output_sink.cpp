// The two write primitives of the reports, standard output and the in-memory sink.
#include "runner/base/output_sink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "lib/fd_io.hpp"
#include "runner/base/report_deadline.hpp"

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

namespace {

// Set once on the main thread before any check runs; read on the main thread.
std::atomic<int> report_fd{STDOUT_FILENO};

}  // namespace

int report_output_fd() { return report_fd.load(std::memory_order_relaxed); }

void keep_report_output() {
  if (report_output_fd() != STDOUT_FILENO) return;
  // Above the standard three, so that the duplicate never lands on one of them.
  const int own = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (own != -1) report_fd.store(own, std::memory_order_relaxed);
}

IoResult StdoutSink::write(std::string_view bytes) {
  return write_report_fd(report_output_fd(), bytes);
}

IoResult StdoutSink::flush() { return {}; }

IoResult MemorySink::write(std::string_view bytes) {
  bytes_.append(bytes);
  return {};
}

IoResult MemorySink::flush() { return {}; }

IoResult write_all_fd(int fd, std::string_view bytes) {
  if (auto written = write_all(fd, bytes); !written)
    return std::unexpected(IoError::from_errno(written.error()));
  return {};
}

}  // namespace checkrun
