// The write primitives of the reports and the descriptor writer under them.
#include "runner/base/output_sink.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/file_sink.hpp"
#include "tests/base/event_sink.hpp"

namespace checkrun {
namespace {

using testing::EventSink;

TEST(PutPrimitives, PlainWritesThenFlushes) {
  EventSink sink;
  ASSERT_TRUE(put_plain(sink, "text").has_value());
  EXPECT_EQ(sink.events, (std::vector<std::string>{"write:text", "flush"}));
}

// The "fg:2" event carries the numeric value of Color::Green. The reset comes before the flush, so
// the colour has ended by the time the text is pushed out.
TEST(PutPrimitives, ColouredWordIsWrappedOnlyWithColourOn) {
  EventSink on;
  ASSERT_TRUE(put_colored(on, true, "ok", Color::Green).has_value());
  EXPECT_EQ(on.events, (std::vector<std::string>{"fg:2", "write:ok", "reset", "flush"}));
  EventSink off;
  ASSERT_TRUE(put_colored(off, false, "FAILED", Color::Red).has_value());
  EXPECT_EQ(off.events, (std::vector<std::string>{"write:FAILED", "flush"}));
}

// A colour that cannot be formed ends the primitive before the word; a failed reset is
// returned too.
TEST(PutPrimitives, ColourErrorsComeBack) {
  // These overrides record no events, unlike the base class, so an empty event list below shows
  // that neither write nor flush was reached.
  class BrokenColours : public EventSink {
   public:
    std::expected<bool, IoError> set_foreground(Color) override {
      if (fail_foreground) return std::unexpected(IoError::invalid_data("bad setaf"));
      return true;
    }
    std::expected<bool, IoError> reset() override {
      return std::unexpected(IoError::invalid_data("bad sgr0"));
    }
    bool fail_foreground = true;
  };
  BrokenColours sink;
  const IoResult at_foreground = put_colored(sink, true, "ok", Color::Green);
  ASSERT_FALSE(at_foreground.has_value());
  EXPECT_EQ(at_foreground.error(), IoError::invalid_data("bad setaf"));
  EXPECT_TRUE(sink.events.empty());
  // With the foreground accepted, the call gets as far as the reset, and that error is the one
  // returned.
  sink.fail_foreground = false;
  const IoResult at_reset = put_colored(sink, true, "ok", Color::Green);
  ASSERT_FALSE(at_reset.has_value());
  EXPECT_EQ(at_reset.error(), IoError::invalid_data("bad sgr0"));
  // Colour off never asks the terminal, so nothing can fail there.
  EXPECT_TRUE(put_colored(sink, false, "ok", Color::Green).has_value());
}

// Owns both ends of a pipe; -1 marks an end that is closed or was never opened. Code that closes
// an end by hand must set it to -1, or the destructor closes that number again.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  // Closes the write end first, because read reports end of file only once no descriptor for that
  // end is open; otherwise the loop would block. It can be used once per pipe.
  std::string drain() {
    ::close(write_end);
    write_end = -1;
    std::string out;
    char buf[65536];
    for (ssize_t n; (n = ::read(read_end, buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

// More than a pipe holds goes through in full while a reader drains it (partial writes).
TEST(WriteAllFd, WritesEverythingThroughShortWrites) {
  Pipe pipe;
  // The constructor reports no failure itself; a failed pipe call leaves both ends at -1.
  ASSERT_GE(pipe.read_end, 0);
  std::string big(1 << 20, 'x');
  // Changed letters at steps of 4093 bytes help to reveal lost or reordered chunks, which plain
  // x's would hide.
  for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
  std::string received;
  // The reader has to run beside the write: one megabyte exceeds the usual pipe capacity, so a
  // single thread would block forever.
  std::thread reader([&] {
    char buf[8192];
    for (ssize_t n; (n = ::read(pipe.read_end, buf, sizeof buf)) > 0;) {
      received.append(buf, static_cast<std::size_t>(n));
    }
  });
  const IoResult written = write_all_fd(pipe.write_end, big);
  ::close(pipe.write_end);
  pipe.write_end = -1;
  // The join returns only because the write end was closed above, which ends the reader's loop.
  reader.join();
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(received, big);
}

TEST(WriteAllFd, ReportsOperatingSystemErrors) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "/dev/full is not available";
  const IoResult no_space = write_all_fd(full, "data");
  ::close(full);
  ASSERT_FALSE(no_space.has_value());
  EXPECT_EQ(no_space.error().kind, IoError::Kind::Os);
  EXPECT_EQ(no_space.error().os_code, ENOSPC);

  // A pipe whose reader has gone: an error, not a signal, once the signal is ignored.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  ::close(pipe.read_end);
  pipe.read_end = -1;
  const IoResult broken = write_all_fd(pipe.write_end, "data");
  // The earlier signal handling is put back before the checks, so a failed assertion cannot leave
  // SIGPIPE ignored for later tests.
  std::signal(SIGPIPE, previous);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().os_code, EPIPE);
  EXPECT_EQ(broken.error().describe(), IoError::from_errno(EPIPE).describe());

  const IoResult closed = write_all_fd(-1, "data");
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().os_code, EBADF);
  // Empty text succeeds even on descriptor -1, whereas "data" on the same descriptor gives EBADF.
  EXPECT_TRUE(write_all_fd(-1, "").has_value());
}

// The standard output sink goes straight to descriptor 1, with nothing held back.
TEST(StdoutSink, WritesToDescriptorOne) {
  Pipe pipe;
  // Text still buffered by stdio must leave before descriptor 1 is redirected, or a later flush
  // could put it into the pipe.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ::dup2(pipe.write_end, STDOUT_FILENO);
  StdoutSink sink;
  // Results are only stored while descriptor 1 points at the pipe. An assertion failing here would
  // return early and leave standard output redirected.
  const IoResult written = put_plain(sink, "to stdout\n");
  const IoResult coloured = put_colored(sink, true, "plain", Color::Red);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ASSERT_TRUE(written.has_value());
  ASSERT_TRUE(coloured.has_value());
  // Restoring descriptor 1 closed the pipe's other write descriptor, so drain can reach end of
  // file. The word arrives without colour codes although colour was on.
  EXPECT_EQ(pipe.drain(), "to stdout\nplain");
}

// Two sinks on one file (two runs given the same log file) write after each other's lines,
// never over them.
TEST(FileSink, WritesGoToTheEndOfTheFile) {
  const std::string path = ::testing::TempDir() + "file_sink_shared.log";
  auto first = FileSink::create(path);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(first->write("ok a::one\n").has_value());
  auto second = FileSink::create(path);
  ASSERT_TRUE(second.has_value());
  ASSERT_TRUE(second->write("ok b::one\n").has_value());
  ASSERT_TRUE(first->write("ok a::two\n").has_value());
  ASSERT_TRUE(second->write("ok b::two\n").has_value());
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buf[256];
  const std::size_t n = std::fread(buf, 1, sizeof buf, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buf, n), "ok b::one\nok a::two\nok b::two\n");
}

}  // namespace
}  // namespace checkrun
