// Tests of the thread count: the option, the variable, and the cgroup CPU quota.
#include "runner/run/thread_count.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace checkrun {
namespace {

struct SettingCase {
  const char* text;
  std::optional<std::size_t> want;
};

// A whole number of at least 1 with an optional "+"; nothing else.
TEST(ThreadSetting, ParseTable) {
  const SettingCase cases[] = {
      {"1", 1},
      {"8", 8},
      {"+4", 4},
      {"007", 7},
      {"0", std::nullopt},
      {"+0", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"two", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_thread_setting(c.text), c.want);
  }
}

// The option wins over the variable; the variable wins over the processors; without all three
// the count is 1.
TEST(ThreadCount, OptionThenVariableThenProcessors) {
  EXPECT_EQ(thread_count(3, 5, 7), 3u);
  EXPECT_EQ(thread_count(std::nullopt, 5, 7), 5u);
  EXPECT_EQ(thread_count(std::nullopt, std::nullopt, 7), 7u);
  EXPECT_EQ(thread_count(std::nullopt, std::nullopt, std::nullopt), 1u);
}

// The variable's value: absent when unset, a count when good, the failure's message when bad.
TEST(ThreadCount, SettingValue) {
  using Setting = std::expected<std::optional<std::size_t>, std::string>;
  EXPECT_EQ(thread_setting(std::nullopt, "SCENERY_CHECK_THREADS"), Setting(std::nullopt));
  EXPECT_EQ(thread_setting("+5", "SCENERY_CHECK_THREADS"), Setting(5));
  const auto bad = thread_setting("garbage", "SCENERY_CHECK_THREADS");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "SCENERY_CHECK_THREADS is `garbage`, should be a positive integer");
}

// A fake root with proc/self files and a cgroup tree.
class CgroupTree : public ::testing::Test {
 protected:
  void file(const std::string& relative, const std::string& text) {
    testsupport::write_file(root_ / relative, text);
  }

  testsupport::TempDir tmp_;
  const std::filesystem::path& root_ = tmp_.path();
};

// cgroup v2: cpu.max on the path down to the process's cgroup; the smallest quota wins, "max"
// is no limit, and a fraction of a processor still gives one.
TEST_F(CgroupTree, V2CpuMax) {
  file("proc/self/cgroup", "0::/outer/inner\n");
  file("proc/self/mountinfo",
       "30 20 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), std::nullopt);
  file("sys/fs/cgroup/outer/inner/cpu.max", "max 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), std::nullopt);
  file("sys/fs/cgroup/outer/cpu.max", "300000 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 3u);
  file("sys/fs/cgroup/outer/inner/cpu.max", "250000 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 2u);
  file("sys/fs/cgroup/outer/inner/cpu.max", "50000 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 1u);
}

// A cgroup path longer than a short path buffer holds is read as well: the quota at its end
// and the one halfway down both count.
TEST_F(CgroupTree, LongCgroupPath) {
  const std::string outer = "/" + std::string(150, 'o');
  const std::string inner = outer + "/" + std::string(150, 'i');
  file("proc/self/cgroup", "0::" + inner + "\n");
  file("sys/fs/cgroup/cgroup.controllers", "cpu\n");
  file("sys/fs/cgroup" + inner + "/cpu.max", "200000 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 2u);
  file("sys/fs/cgroup" + outer + "/cpu.max", "100000 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 1u);
}

// cgroup v1: the cpu controller's mount (found among others in mountinfo) with its cfs files;
// a quota of -1 is no limit.
TEST_F(CgroupTree, V1CfsQuota) {
  file("proc/self/cgroup", "4:memory:/job\n2:cpu,cpuacct:/job\n0::/\n");
  file("proc/self/mountinfo",
       "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
       "33 32 0:30 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
       "34 32 0:31 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:10 - cgroup cgroup "
       "rw,cpu,cpuacct\n");
  file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n");
  file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), std::nullopt);
  file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "400000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 4u);
}

// The hierarchies at their conventional places (here the hybrid layout) are read without the
// mount table; a place that lacks the process's cgroup sends the search to the mount table.
TEST_F(CgroupTree, ConventionalPlacesBeforeMountTable) {
  file("proc/self/cgroup", "2:cpu,cpuacct:/job\n0::/job\n");
  file("sys/fs/cgroup/unified/cgroup.controllers", "cpu\n");
  file("sys/fs/cgroup/unified/job/cpu.max", "max 100000\n");
  file("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  file("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "200000\n");
  file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 2u);
  file("sys/fs/cgroup/unified/job/cpu.max", "100000 100000\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 1u);

  // The process's cgroup is elsewhere in the v1 hierarchy: the mount table tells where.
  file("proc/self/cgroup", "2:cpu,cpuacct:/other\n0::/job\n");
  file("sys/fs/cgroup/unified/job/cpu.max", "max 100000\n");
  file("v1/cpu.cfs_quota_us", "300000\n");
  file("v1/cpu.cfs_period_us", "100000\n");
  file("proc/self/mountinfo", "34 32 0:31 /other /v1 rw - cgroup cgroup rw,cpu,cpuacct\n");
  EXPECT_EQ(cgroup_cpu_quota(root_), 3u);
}

// No cgroup files at all: no quota.
TEST_F(CgroupTree, NothingToRead) { EXPECT_EQ(cgroup_cpu_quota(root_), std::nullopt); }

}  // namespace
}  // namespace checkrun
