// A failing check that printed a lot: the runner holds its output once, so that the run's peak
// memory stays within about one and a half times the output, in every format, with the JUnit
// file beside it or not, with one worker and with four.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/base/sanitizers.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace {

constexpr long OUTPUT_MIB = 128;

struct Peak {
  int status = -1;
  long rss_kib = 0;
};

// Runs the program with its report sent to the null device; its exit status and peak resident
// size.
Peak run_large(const std::vector<std::string>& args, const std::string& xml_file) {
  std::vector<std::string> env = testsupport::base_environment();
  env.push_back("CHECKRUN_CHECK_UNSTABLE=1");
  env.push_back("LARGE_OUTPUT_MIB=" + std::to_string(OUTPUT_MIB));
  if (!xml_file.empty()) env.push_back("XML_OUTPUT_FILE=" + xml_file);
  std::vector<std::string> argv = {LARGE_OUTPUT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c_argv;
  for (std::string& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  std::vector<char*> c_env;
  for (std::string& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  Peak peak;
  if (::posix_spawn(&pid, LARGE_OUTPUT_PATH, &actions, nullptr, c_argv.data(), c_env.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
      peak.status = WEXITSTATUS(status);
      peak.rss_kib = usage.ru_maxrss;
    }
  }
  ::posix_spawn_file_actions_destroy(&actions);
  return peak;
}

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void expect_held_once(const char* format) {
  // A sanitizer's allocator keeps freed memory for a while and pads every block.
  if (checkrun::SIGNAL_SANITIZER) GTEST_SKIP() << "peak memory is the sanitizer's own";
  for (const char* threads : {"--test-threads=1", "--test-threads=4"}) {
    for (const bool with_file : {false, true}) {
      SCOPED_TRACE(std::string(threads) + (with_file ? " with XML_OUTPUT_FILE" : ""));
      const testsupport::TempDir dir;
      const std::string file = with_file ? dir.file("report.xml") : std::string();
      const Peak peak = run_large({"-Zunstable-options", "--format", format, threads}, file);
      EXPECT_EQ(peak.status, 101);
      // Held once, and once more a part of it of bounded size while it is put together.
      EXPECT_LE(peak.rss_kib, OUTPUT_MIB * 1024 * 3 / 2 + 48 * 1024);
      // The JUnit file holds the whole output.
      if (with_file) {
        EXPECT_GT(file_size(file), OUTPUT_MIB * 1024 * 1024);
      }
    }
  }
}

TEST(LargeOutput, PrettyHoldsItOnce) { expect_held_once("pretty"); }
TEST(LargeOutput, TerseHoldsItOnce) { expect_held_once("terse"); }
TEST(LargeOutput, JsonHoldsItOnce) { expect_held_once("json"); }
TEST(LargeOutput, JunitHoldsItOnce) { expect_held_once("junit"); }

}  // namespace
