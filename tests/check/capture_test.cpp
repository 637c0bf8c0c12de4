// The per-thread capture target: buffers, inheritance by started threads, uncaptured output.
#include "runner/check/capture.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include <checkrun/checkrun.hpp>

#include "runner/check/check_thread.hpp"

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

// A started thread keeps its starter's target until it ends: what its thread_local destructors
// print is still captured, and then the thread lets go of the buffer.
TEST(Capture, StartedThreadLetsGoOfTheTargetAfterItsThreadLocals) {
  struct PrintsWhenDestroyed {
    ~PrintsWhenDestroyed() { checkrun::print("thread_local gone"); }
  };
  auto buffer = std::make_shared<checkrun::CaptureBuffer>();
  {
    CaptureScope scope(buffer);
    std::thread([] {
      thread_local PrintsWhenDestroyed last;
      (void)&last;
      checkrun::print("child; ");
    }).join();
  }
  EXPECT_EQ(buffer->take(), "child; thread_local gone");
  EXPECT_EQ(buffer.use_count(), 1);
}

// A thread started by a check's thread belongs to the same check, at any depth and however it
// is started, also without capture; a thread started outside a check belongs to none.
TEST(Capture, StartedThreadsBelongToTheCheck) {
  using checkrun::detail::current_check;
  const auto membership_of_started = [] {
    std::uint64_t seen = 0;
    bool member = false;
    std::thread([&] {
      // A grandchild, started with the C library's call.
      pthread_t thread;
      auto start = [](void* out) -> void* {
        auto* seen_here = static_cast<std::pair<bool, std::uint64_t>*>(out);
        *seen_here = {current_check.member, current_check.id};
        return nullptr;
      };
      std::pair<bool, std::uint64_t> grandchild{false, 0};
      ASSERT_EQ(::pthread_create(&thread, nullptr, start, &grandchild), 0);
      ::pthread_join(thread, nullptr);
      EXPECT_EQ(grandchild.first, current_check.member);
      EXPECT_EQ(grandchild.second, current_check.id);
      member = current_check.member;
      seen = current_check.id;
    }).join();
    return std::pair{member, seen};
  };
  EXPECT_EQ(membership_of_started(), std::pair(false, std::uint64_t{0}));
  const checkrun::detail::CheckMembership before = current_check;
  current_check = {true, 42, nullptr};
  const auto inside = membership_of_started();
  current_check = before;
  EXPECT_EQ(inside, std::pair(true, std::uint64_t{42}));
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

// Past the size where the buffer stops growing, the bytes go into chunks; what comes out is
// every byte in order, whatever the sizes of the pieces, and the buffer is empty after.
TEST(Capture, LargeOutputComesOutWhole) {
  checkrun::CaptureBuffer buffer;
  std::string expected;
  // Pieces of odd sizes, then one larger than a chunk, then small ones again.
  const std::size_t sizes[] = {1, 4093, 65537, 3, 1 << 20};
  std::size_t round = 0;
  const auto add = [&](std::size_t size) {
    std::string piece(size, static_cast<char>('a' + round % 26));
    piece.back() = static_cast<char>(round % 251);
    ++round;
    buffer.append(piece);
    expected += piece;
  };
  while (expected.size() < (std::size_t{70} << 20)) add(sizes[round % 5]);
  add(std::size_t{130} << 20);
  for (int i = 0; i < 10; ++i) add(sizes[round % 5]);
  const std::string taken = buffer.take();
  EXPECT_EQ(taken.size(), expected.size());
  EXPECT_TRUE(taken == expected);
  EXPECT_EQ(buffer.take(), "");
  buffer.append("again");
  EXPECT_EQ(buffer.take(), "again");
}

}  // namespace
