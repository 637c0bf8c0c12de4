// A pipe to read what a colour sink wrote, and a small ANSI terminal description.
#ifndef TESTS_TERMINAL_COLOR_FIXTURE_HPP
#define TESTS_TERMINAL_COLOR_FIXTURE_HPP

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "runner/terminal/terminal_entry.hpp"

namespace checkrun {

inline TerminalEntry ansi_entry() {
  TerminalEntry entry;
  entry.names = {"fixture-ansi"};
  entry.numbers = {{"colors", 8}};
  entry.strings = {{"setaf", "\x1b[3%p1%dm"}, {"setab", "\x1b[4%p1%dm"}, {"sgr0", "\x1b[m"}};
  return entry;
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
      ::fcntl(read_end, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  /// What has arrived so far, without waiting.
  std::string available() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(read_end, buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

}  // namespace checkrun

#endif
