// The thread count from the option, the environment or the processors the process may use.
#include "runner/run/thread_count.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "lib/fd_io.hpp"
#include "lib/text.hpp"
#include "runner/base/settings.hpp"

namespace checkrun {

namespace {

std::optional<std::int64_t> parse_i64(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `dir` and `name` joined by one slash; `name` loses any leading slashes. Paths are built as
// plain text: this runs at every start, and parsing them into components would cost more than
// reading the files they name.
std::string under(std::string_view dir, std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  std::string path(dir);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// A path joined as `under` joins it, built in place: the paths read at every start need no
// allocation, and their frames stay small (a frame of this search may hold several of them, and
// each page of stack is one more page to fault in). A longer path goes to the heap; a path
// longer than the platform allows names nothing (its text is empty).
class PathText {
 public:
  explicit PathText(std::string_view start) { append(start); }

  /// Appends `name` as `under` does.
  PathText& join(std::string_view name) {
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (size_ == 0 || data()[size_ - 1] != '/') append("/");
    append(name);
    return *this;
  }

  /// This path with `name` joined, this one left as it is.
  PathText joined(std::string_view name) const {
    PathText path(too_long_ ? std::string_view() : std::string_view(data(), size_));
    path.too_long_ = too_long_;
    path.join(name);
    return path;
  }

  const char* c_str() const { return too_long_ || size_ == 0 ? "" : data(); }

 private:
  const char* data() const { return long_.empty() ? short_.data() : long_.data(); }

  void append(std::string_view part) {
    if (too_long_ || size_ + part.size() >= PATH_MAX) {
      too_long_ = true;
      return;
    }
    if (long_.empty() && size_ + part.size() < short_.size()) {
      part.copy(short_.data() + size_, part.size());
      size_ += part.size();
      short_[size_] = '\0';
      return;
    }
    if (long_.empty()) long_.assign(short_.data(), size_);
    long_.append(part);
    size_ = long_.size();
  }

  std::array<char, 256> short_;  // the text while it fits, set up to size_ and its zero
  std::string long_;             // the text once it does not
  std::size_t size_ = 0;
  bool too_long_ = false;
};

// Calls `each` with every piece of `text` between separators, empty ones included.
template <class Each>
void for_each_piece(std::string_view text, char separator, Each each) {
  for (;;) {
    const std::size_t end = text.find(separator);
    each(text.substr(0, end));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

bool path_exists(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0;
}

bool is_directory(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Whole processors of a quota; a fraction of one still allows one.
std::optional<std::size_t> processors_of(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  const std::int64_t whole = quota / period;
  return static_cast<std::size_t>(whole < 1 ? 1 : whole);
}

// cpu.max holds "max PERIOD" (no limit) or "QUOTA PERIOD".
std::optional<std::size_t> quota_of_cpu_max(std::string_view text) {
  const std::vector<std::string_view> words = split_words(text);
  if (words.size() < 2 || words[0] == "max") return std::nullopt;
  const auto q = parse_i64(words[0]);
  const auto p = parse_i64(words[1]);
  if (!q || !p) return std::nullopt;
  return processors_of(*q, *p);
}

std::optional<std::size_t> quota_of_cfs(const PathText& dir) {
  const auto quota_text = read_whole_file(dir.joined("cpu.cfs_quota_us").c_str());
  const auto period_text = read_whole_file(dir.joined("cpu.cfs_period_us").c_str());
  if (!quota_text || !period_text) return std::nullopt;
  const auto q = parse_i64(trim(*quota_text));  // -1 means no limit
  const auto p = parse_i64(trim(*period_text));
  if (!q || !p) return std::nullopt;
  return processors_of(*q, *p);
}

// One line of /proc/self/mountinfo, reduced to what finding a cgroup mount needs.
struct Mount {
  std::string root;         // the path inside the cgroup hierarchy that is mounted
  std::string mount_point;  // where it is mounted
  std::string fs_type;
  std::vector<std::string> super_options;
};

// The mounts that can be cgroup mounts; a line without the word cgroup anywhere is passed over
// before its fields are split, as most lines of a busy mount table are.
std::vector<Mount> read_mounts(const std::string& root) {
  std::vector<Mount> mounts;
  const auto text = read_whole_file(under(root, "proc/self/mountinfo").c_str());
  if (!text) return mounts;
  for (const std::string_view line : split(*text, '\n')) {
    if (line.find("cgroup") == std::string_view::npos) continue;
    // ID PARENT MAJ:MIN ROOT MOUNT_POINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPER_OPTIONS
    const std::vector<std::string_view> words = split_words(line);
    std::size_t dash = 6;
    while (dash < words.size() && words[dash] != "-") ++dash;
    if (words.size() < 5 || dash + 3 >= words.size()) continue;
    Mount mount{std::string(words[3]), std::string(words[4]), std::string(words[dash + 1]), {}};
    for (std::string_view opt : split(words[dash + 3], ',')) mount.super_options.emplace_back(opt);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

// The smallest quota on the path from the mount point down to the process's own cgroup.
template <class QuotaAt>
std::optional<std::size_t> smallest_on_path(std::string_view root, std::string_view mount_root,
                                            std::string_view mount_point,
                                            std::string_view cgroup_path, QuotaAt quota_at) {
  // The cgroup path is relative to the hierarchy's root; the mount shows `mount_root` of it.
  std::string_view relative = cgroup_path;
  if (mount_root != "/") {
    if (relative.substr(0, mount_root.size()) != mount_root) return std::nullopt;
    relative.remove_prefix(mount_root.size());
  }
  PathText dir(root);
  dir.join(mount_point);
  std::optional<std::size_t> smallest = quota_at(dir);
  for_each_piece(relative, '/', [&](std::string_view part) {
    if (part.empty() || part == "." || part == "..") return;
    dir.join(part);
    if (const auto quota = quota_at(dir); quota && (!smallest || *quota < *smallest))
      smallest = quota;
  });
  return smallest;
}

std::optional<std::size_t> quota_of_cpu_max_at(const PathText& dir) {
  const auto text = read_whole_file(dir.joined("cpu.max").c_str());
  return text ? quota_of_cpu_max(*text) : std::nullopt;
}

// What a hierarchy at its conventional place tells, when it is there.
struct ConventionalQuota {
  bool found = false;  // the hierarchy and the process's own cgroup in it
  std::optional<std::size_t> quota;
};

// Looks for the hierarchy at the first of `places` (under /sys/fs/cgroup) that holds `marker`
// at its top and the process's cgroup directory below it: mounted there with its root, as
// systems mount it, so that the mount table need not be read.
template <class QuotaAt>
ConventionalQuota conventional_quota(std::string_view root,
                                     std::initializer_list<std::string_view> places,
                                     std::string_view marker, std::string_view cgroup_path,
                                     QuotaAt quota_at) {
  for (const std::string_view place : places) {
    PathText top(root);
    top.join("sys/fs/cgroup").join(place);
    if (!path_exists(top.joined(marker).c_str())) continue;
    if (!is_directory(top.joined(cgroup_path).c_str())) continue;
    PathText mount_point("/sys/fs/cgroup");
    mount_point.join(place);
    return {true, smallest_on_path(root, "/", mount_point.c_str(), cgroup_path, quota_at)};
  }
  return {};
}

}  // namespace

std::optional<std::size_t> parse_thread_setting(std::string_view text) {
  const auto value = parse_decimal_u64(text);
  if (!value || *value == 0) return std::nullopt;
  return static_cast<std::size_t>(*value);
}

std::optional<std::size_t> cgroup_cpu_quota(const std::filesystem::path& root_path) {
  const std::string& root = root_path.native();
  const auto membership = read_whole_file(under(root, "proc/self/cgroup").c_str());
  if (!membership) return std::nullopt;

  // Lines read "ID:CONTROLLERS:PATH"; cgroup v2 has ID 0 and no controllers.
  // Views of `membership`, which outlives them.
  std::optional<std::string_view> v2_path, v1_cpu_path;
  for_each_piece(*membership, '\n', [&](std::string_view line) {
    const auto first = line.find(':');
    const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) return;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (id == "0" && controllers.empty()) {
      v2_path = path;
    } else {
      for_each_piece(controllers, ',', [&](std::string_view c) {
        if (c == "cpu") v1_cpu_path = path;
      });
    }
  });

  // The hierarchies where systems mount them first (unified, then the hybrid layout's
  // unified part; the v1 cpu controller alone or with cpuacct); the mount table only when one
  // of them is not there.
  bool conventional = true;
  if (v2_path) {
    const ConventionalQuota v2 = conventional_quota(root, {"", "unified"}, "cgroup.controllers",
                                                    *v2_path, quota_of_cpu_max_at);
    if (v2.quota) return v2.quota;
    conventional = v2.found;
  }
  if (conventional && v1_cpu_path) {
    const ConventionalQuota v1 = conventional_quota(root, {"cpu,cpuacct", "cpu"},
                                                    "cpu.cfs_quota_us", *v1_cpu_path, quota_of_cfs);
    if (v1.found) return v1.quota;
    conventional = false;
  }
  if (conventional) return std::nullopt;

  const std::vector<Mount> mounts = read_mounts(root);
  if (v2_path) {
    for (const Mount& mount : mounts) {
      if (mount.fs_type != "cgroup2") continue;
      const auto quota =
          smallest_on_path(root, mount.root, mount.mount_point, *v2_path, quota_of_cpu_max_at);
      if (quota) return quota;
    }
  }
  if (v1_cpu_path) {
    for (const Mount& mount : mounts) {
      if (mount.fs_type != "cgroup") continue;
      bool has_cpu = false;
      for (const std::string& opt : mount.super_options) has_cpu = has_cpu || opt == "cpu";
      if (!has_cpu) continue;
      const auto quota =
          smallest_on_path(root, mount.root, mount.mount_point, *v1_cpu_path, quota_of_cfs);
      if (quota) return quota;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> available_parallelism() {
  std::optional<std::size_t> count;
  // The mask is sized for many processors, since a fixed cpu_set_t stops at 1024.
  for (std::size_t cpus = 1024; cpus <= (std::size_t{1} << 18) && !count; cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    if (::sched_getaffinity(0, size, set) == 0) {
      const int n = CPU_COUNT_S(size, set);
      if (n > 0) count = static_cast<std::size_t>(n);
    } else if (errno != EINVAL) {
      CPU_FREE(set);
      break;
    }
    CPU_FREE(set);
  }
  if (!count) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) count = static_cast<std::size_t>(online);
  }
  if (!count) return std::nullopt;
  if (const auto quota = cgroup_cpu_quota("/"); quota && *quota < *count) return quota;
  return count;
}

std::size_t thread_count(std::optional<std::size_t> option, std::optional<std::size_t> setting,
                         std::optional<std::size_t> processors) {
  if (option) return *option;
  if (setting) return *setting;
  return processors.value_or(1);
}

std::expected<std::optional<std::size_t>, std::string> thread_setting(
    const std::optional<std::string>& value, std::string_view variable) {
  if (!value) return std::nullopt;
  if (const auto n = parse_thread_setting(*value)) return *n;
  return std::unexpected(std::string(variable) + " is `" + *value +
                         "`, should be a positive integer");
}

}  // namespace checkrun
