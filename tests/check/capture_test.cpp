// The per-thread capture target: buffers, inheritance by started threads, uncaptured output.
#include "runner/check/capture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <checkrun/checkrun.hpp>
#include <cstdio>
#include <string>

namespace {

// Restores the calling thread's capture target when a test ends, whatever happens.
struct CaptureScope {
  explicit CaptureScope(checkrun::CaptureTarget target)
      : previous(checkrun::set_capture(std::move(target))) {}
  ~CaptureScope() { checkrun::set_capture(std::move(previous)); }
  checkrun::CaptureTarget previous;
};

TEST(Capture, TargetIsPerThreadAndTakeEmptiesTheBuffer) {
  auto buffer = std::make_shared<checkrun::CaptureBuffer>();
  {
    CaptureScope scope(buffer);
    EXPECT_EQ(checkrun::current_capture(), buffer);
    checkrun::print("out ");
    checkrun::eprint("err");
    // Any thread started meanwhile starts with the same target.
    std::thread([&buffer] { EXPECT_EQ(checkrun::current_capture(), buffer); }).join();
  }
  EXPECT_EQ(checkrun::current_capture(), nullptr);
  EXPECT_EQ(buffer->take(), "out err");
  EXPECT_EQ(buffer->take(), "");
}

TEST(Capture, StartedThreadsInheritTheTarget) {
  auto buffer = std::make_shared<checkrun::CaptureBuffer>();
  CaptureScope scope(buffer);
  std::thread child = checkrun::start_thread([] {
    checkrun::print("child ");
    std::thread grandchild = checkrun::start_thread([] { checkrun::print("grandchild "); });
    grandchild.join();
    // Changing the child's own target leaves the starter's alone.
    checkrun::set_capture(nullptr);
  });
  child.join();
  checkrun::print("parent");
  EXPECT_EQ(buffer->take(), "child grandchild parent");
}

TEST(Capture, ThreadsPrintingTogetherLoseNothing) {
  auto buffer = std::make_shared<checkrun::CaptureBuffer>();
  CaptureScope scope(buffer);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(checkrun::start_thread([] {
      for (int i = 0; i < 500; ++i) checkrun::print("ab");
    }));
  }
  for (std::thread& t : threads) t.join();
  // Every print lands whole: the buffer is 2000 unbroken "ab" pieces.
  std::string want;
  for (int i = 0; i < 4 * 500; ++i) want += "ab";
  EXPECT_EQ(buffer->take(), want);
}

// Without a target, print writes straight to descriptor 1, unbuffered.
TEST(Capture, UncapturedPrintGoesToDescriptorOne) {
  std::fflush(stdout);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(fds[1], STDOUT_FILENO);
  checkrun::print("straight through");
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(fds[1]);
  char bytes[64] = {};
  const ssize_t n = ::read(fds[0], bytes, sizeof bytes);
  ::close(fds[0]);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(n > 0 ? n : 0)), "straight through");
}

}  // namespace
