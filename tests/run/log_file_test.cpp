// Tests of the log file (its lines, its creation) and of the list mode.
#include "runner/run/log_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/output_sink.hpp"
#include "runner/run/list_mode.hpp"
#include "tests/support/temp_dir.hpp"

namespace checkrun {
namespace {

using namespace std::chrono_literals;
using Kind = CheckOutcome::Kind;

// Sets only the name; a test fills in whatever other fields it needs.
CheckDescriptor named(std::string name) {
  CheckDescriptor d;
  d.name = std::move(name);
  return d;
}

struct LineCase {
  CheckOutcome outcome;
  std::optional<std::string> ignore_message;
  // With no time, the line ends right after the name, without the angle brackets.
  std::optional<CheckTime> time;
  const char* want;
};

// One line per result: outcome word, name, and the time when there is one.
TEST(ResultLogLine, Table) {
  // Times print in seconds with three decimals, so 1234567ns, about 1.23ms, becomes 0.001s. A
  // message follows the outcome word after a colon, and for an ignored check the outcome's own
  // message wins over the descriptor's.
  const LineCase cases[] = {
      {{Kind::Passed, ""}, std::nullopt, std::nullopt, "ok tests::a\n"},
      {{Kind::Passed, ""}, std::nullopt, CheckTime{1234567ns}, "ok tests::a <0.001s>\n"},
      {{Kind::Failed, ""}, std::nullopt, std::nullopt, "failed tests::a\n"},
      {{Kind::FailedWithMessage, "check thread failed after reporting success"},
       std::nullopt,
       std::nullopt,
       "failed: check thread failed after reporting success tests::a\n"},
      {{Kind::Ignored, ""}, std::nullopt, std::nullopt, "ignored tests::a\n"},
      {{Kind::Ignored, ""}, "slow", std::nullopt, "ignored: slow tests::a\n"},
      // Skipped while it ran: its own reason, before the descriptor's, and its time.
      {{Kind::Ignored, "no device"},
       std::nullopt,
       CheckTime{2ms},
       "ignored: no device tests::a <0.002s>\n"},
      {{Kind::Ignored, "no device"}, "slow", std::nullopt, "ignored: no device tests::a\n"},
      {{Kind::TimeLimitExceeded, ""},
       std::nullopt,
       CheckTime{120s},
       "failed (time limit exceeded) tests::a <120.000s>\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.want);
    CheckDescriptor d = named("tests::a");
    d.ignore_message = c.ignore_message;
    EXPECT_EQ(result_log_line(d, c.outcome, c.time), c.want);
  }
}

// Inside this class the plain name TempDir means the fixture itself, so the helper is written with
// its namespace. GoogleTest builds a new fixture for each test, so no test sees another's files.
class TempDir : public ::testing::Test {
 protected:
  static std::string read(const std::filesystem::path& p) { return testsupport::read_file(p); }
  testsupport::TempDir tmp_;
  // Refers into tmp_, so it must stay declared after it: members are initialised in declaration
  // order.
  const std::filesystem::path& dir_ = tmp_.path();
};

// Created with 0666 less the umask, and truncated when it exists.
TEST_F(TempDir, CreateHonoursUmaskAndTruncates) {
  const std::string path = (dir_ / "log").string();
  std::ofstream(path) << "old content that must go\n";
  // The umask belongs to the whole process, so the old one is kept to be put back. A mask of 0
  // lets the full creation mode show, and the file is removed first because an existing file would
  // keep its mode.
  const mode_t old_mask = ::umask(0);
  ::unlink(path.c_str());
  {
    auto log = LogFile::create(path);
    ASSERT_TRUE(log.has_value());
  }
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  ::umask(027);
  std::ofstream(path) << "old content that must go\n";
  {
    auto log = LogFile::create(path);
    ASSERT_TRUE(log.has_value());
    // The caller supplies the newline; the file is later compared with exactly this text.
    ASSERT_TRUE(log->write_line("ok tests::a\n").has_value());
  }
  ::umask(old_mask);
  EXPECT_EQ(read(path), "ok tests::a\n");

  // A new path is needed because the mask only acts on creation. 0666 with the bits of 027 cleared
  // is 0640.
  const std::string other = (dir_ / "other").string();
  ::umask(027);
  { ASSERT_TRUE(LogFile::create(other).has_value()); }
  ::umask(old_mask);
  ASSERT_EQ(::stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // The parent directory does not exist, so the open fails, and the error's text carries both the
  // system's message and its number.
  const auto missing = LogFile::create((dir_ / "no/such/dir").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().describe(), "No such file or directory (os error 2)");
}

std::vector<CheckDescriptor> registry() {
  return {named("tests::alpha"), named("tests::beta"), named("tests::gamma")};
}

// The listing goes through the writer of the format, with one log line per listed check.
TEST_F(TempDir, ListingWritesReportAndLog) {
  RunnerOptions options;
  options.logfile = (dir_ / "list.log").string();
  // Matches anywhere in the name: alpha, beta and gamma all contain an "a", so all three are
  // listed.
  options.filters = {"a"};
  MemorySink pretty;
  ASSERT_TRUE(list_checks(options, registry(), pretty).has_value());
  EXPECT_EQ(pretty.bytes(),
            "tests::alpha: test\ntests::beta: test\ntests::gamma: test\n\n3 tests, 0 benchmarks\n");
  EXPECT_EQ(read(*options.logfile), "test tests::alpha\ntest tests::beta\ntest tests::gamma\n");

  // The same options, and so the same log path, serve again. The terse listing drops the totals,
  // while the log keeps its line form.
  options.format = ReportFormat::Terse;
  options.filters = {"beta"};
  MemorySink terse;
  ASSERT_TRUE(list_checks(options, registry(), terse).has_value());
  EXPECT_EQ(terse.bytes(), "tests::beta: test\n");
  // One line only: the second listing replaced the three lines of the first.
  EXPECT_EQ(read(*options.logfile), "test tests::beta\n");
}

// A log file that cannot be created ends the listing before anything is written.
TEST_F(TempDir, ListingStopsWhenLogCannotBeCreated) {
  RunnerOptions options;
  // The directory "missing" is never made, so creating the log fails with ENOENT.
  options.logfile = (dir_ / "missing/list.log").string();
  MemorySink sink;
  const IoResult r = list_checks(options, registry(), sink);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().os_code, ENOENT);
  // An empty sink shows that the log is opened before the writer puts out its first byte.
  EXPECT_EQ(sink.bytes(), "");
}

}  // namespace
}  // namespace checkrun
