// Fuzz target: arbitrary bytes as hex numbers, selection specs and landblock list files.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/text.hpp"
#include "lib/utf8.hpp"
#include "src/bin/scenery-bake/hex.hpp"
#include "src/bin/scenery-bake/landblock.hpp"

namespace {

using scenery::BakeError;
using scenery::LandblockKey;

// A broken invariant must stop the run loudly, whatever the build's assertion settings.
void require(bool condition) {
  if (!condition) std::abort();
}

void check_error(const BakeError& e) {
  require(!e.message().empty());
  const std::string form = e.debug_form();
  require(form.starts_with(e.message()));
  require((form.find("\n\nCaused by:") != std::string::npos) == !e.causes().empty());
}

bool is_parse_cause(std::string_view cause) {
  return cause == "cannot parse integer from empty string" ||
         cause == "invalid digit found in string" ||
         cause == "number too large to fit in target type";
}

void check_hex(std::string_view text) {
  auto value = scenery::parse_hex_u32(text);
  const std::string_view trimmed = scenery::detail::trim_unicode_space(text);
  require(scenery::detail::trim_unicode_space(trimmed) == trimmed);
  if (!value) {
    check_error(value.error());
    require(value.error().message() == "parse hex u32 `" + std::string{trimmed} + "`");
    require(value.error().causes().size() == 1 && is_parse_cause(value.error().causes()[0]));
    return;
  }
  // Every accepted value reads back the same from its canonical text.
  const std::string digits = checkrun::hex_text(*value, checkrun::HexCase::Upper, 8);
  auto again = scenery::parse_hex_u32("0x" + digits);
  require(again && *again == *value);
}

void check_spec(std::string_view text) {
  const std::string_view trimmed = scenery::detail::trim_unicode_space(text);
  if (trimmed.starts_with('@')) return;  // list files are fed through a file of our own below
  auto keys = scenery::parse_landblock_spec(text);
  if (!keys) {
    check_error(keys.error());
    return;
  }
  const std::size_t dots = trimmed.find("..");
  if (dots == std::string_view::npos) {
    auto value = scenery::parse_hex_u32(trimmed);
    require(value && *value < 0x10000u);
    require(keys->size() == 1 && (*keys)[0] == *value);
    return;
  }
  auto low = scenery::parse_hex_u32(trimmed.substr(0, dots));
  auto high = scenery::parse_hex_u32(trimmed.substr(dots + 2));
  require(low && high && *low <= *high && *high < 0x10000u);
  const std::size_t columns = (*high >> 8) - (*low >> 8) + 1,
                    rows = (*high & 0xFFu) - (*low & 0xFFu) + 1;
  require(keys->size() == columns * rows);
  require(keys->front() == *low && keys->back() == *high);
  for (std::size_t i = 1; i < keys->size(); ++i) require((*keys)[i - 1] < (*keys)[i]);
}

/// One in-memory file for the process, rewritten for every input: a file on disk would make
/// the file system flush on every rewrite and slow the run down a hundredfold.
struct ListFile {
  int fd = -1;
  std::string path;
};

const ListFile& list_file() {
  static const ListFile file = [] {
    ListFile f;
    f.fd = ::memfd_create("bake-list", MFD_CLOEXEC);
    require(f.fd >= 0);
    f.path = "/proc/self/fd/" + std::to_string(f.fd);
    return f;
  }();
  return file;
}

void check_list_file(std::string_view bytes) {
  const auto& [fd, path] = list_file();
  require(::ftruncate(fd, 0) == 0);
  require(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));

  auto keys = scenery::parse_landblock_spec("@" + path);
  if (!checkrun::is_valid_utf8(bytes)) {
    require(!keys && keys.error().message() == "read landblock list `" + path + "`");
    require(keys.error().causes() ==
            std::vector<std::string>{"stream did not contain valid UTF-8"});
    return;
  }
  if (!keys) {
    check_error(keys.error());
    return;
  }
  // Each key line, in order, gives its key; nothing else gives one.
  std::size_t next = 0, start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = scenery::detail::trim_unicode_space(line);
    if (line.empty() || line.front() == '#') continue;
    auto value = scenery::parse_hex_u32(line);
    require(value && *value < 0x10000u && next < keys->size());
    require((*keys)[next++] == static_cast<LandblockKey>(*value));
  }
  require(next == keys->size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  check_hex(text);
  check_spec(text);
  check_list_file(text);
  return 0;
}
