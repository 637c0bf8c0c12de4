// How many checks a run keeps in flight at once.
#ifndef RUNNER_RUN_THREAD_COUNT_HPP
#define RUNNER_RUN_THREAD_COUNT_HPP

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace checkrun {

/// The thread count of a run: `option` (--test-threads) when given; else `setting`
/// (CHECKRUN_CHECK_THREADS, parsed) when set; else `processors` (the processors available to the
/// process) when known; else 1. Pure.
std::size_t thread_count(std::optional<std::size_t> option, std::optional<std::size_t> setting,
                         std::optional<std::size_t> processors);

/// The value of the thread setting, whose variable is `variable`, as a thread count: absent
/// when unset; when set, a whole number of at least 1, or the message of a bad value
/// ("CHECKRUN_CHECK_THREADS is `x`, should be a positive integer").
std::expected<std::optional<std::size_t>, std::string> thread_setting(
    const std::optional<std::string>& value, std::string_view variable);

/// A decimal whole number of at least 1 with an optional leading "+"; nullopt for anything else
/// (empty, other characters, 0, more than a std::size_t holds).
std::optional<std::size_t> parse_thread_setting(std::string_view text);

/// The processors this process may run on: the CPU affinity mask, capped by a cgroup CPU quota.
/// nullopt when the platform does not say.
std::optional<std::size_t> available_parallelism();

/// The CPU quota of the calling process's cgroups in whole processors (at least 1), or nullopt
/// when none applies. Reads proc/self/cgroup and the cgroup files below `root` ("/" in
/// production, a prepared tree in tests): cgroup v2 cpu.max, else cgroup v1 cpu.cfs_quota_us and
/// cpu.cfs_period_us, the smallest quota on the path up to the mount. The hierarchies are looked
/// for at their conventional places under sys/fs/cgroup first; proc/self/mountinfo is read
/// only when one that the process belongs to is not there.
std::optional<std::size_t> cgroup_cpu_quota(const std::filesystem::path& root);

}  // namespace checkrun

#endif
