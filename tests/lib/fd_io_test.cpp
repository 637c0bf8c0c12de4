// Whole-file reads.
#include "lib/fd_io.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test gets a directory made in SetUp and removed with everything in it by TearDown. The
// process id in its name keeps test processes that run at the same time out of each other's files.
class ReadWholeFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("base_fd_io_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path reaches a reader.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

// Larger than one read's chunk, with NUL and non-UTF-8 bytes: everything comes back.
TEST_F(ReadWholeFile, ReturnsEveryByte) {
  std::string bytes(200'000, 'x');
  // Marks 201 positions, 0 to 199400: index 0 becomes NUL, and index 997 becomes 997 % 256 = 229,
  // which is not ASCII.
  for (std::size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(i % 256);
  const auto got = checkrun::read_whole_file(write("big", bytes));
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(*got, bytes);

  const auto empty = checkrun::read_whole_file(write("empty", ""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
}

TEST_F(ReadWholeFile, FailsWithTheErrnoOfOpenOrRead) {
  const auto missing = checkrun::read_whole_file(dir_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ENOENT);

  // A directory opens but cannot be read.
  const auto directory = checkrun::read_whole_file(dir_);
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error(), EISDIR);
}

}  // namespace
