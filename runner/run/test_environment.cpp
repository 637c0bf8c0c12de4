// Reading the build system's test variables, and the shard of a selection.
#include "runner/run/test_environment.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "lib/text.hpp"

namespace checkrun {

namespace {

std::optional<std::string> non_empty(const EnvLookup& lookup, std::string_view name) {
  std::optional<std::string> value = lookup(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// Either failure, text that does not parse or a leading plus, gives one message that quotes the
// value as it was set.
std::expected<std::size_t, std::string> shard_number(std::string_view name,
                                                     const std::string& value) {
  const auto number = parse_decimal_u64(value);
  // `front()` needs at least one character, which holds because both callers pass values that came
  // through `non_empty`.
  if (!number || value.front() == '+') {
    return std::unexpected(std::string(name) + " is not a decimal number: `" + value + "`");
  }
  return static_cast<std::size_t>(*number);
}

}  // namespace

std::expected<TestEnvironment, std::string> read_test_environment(const EnvLookup& lookup) {
  TestEnvironment environment;
  const std::optional<std::string> total = non_empty(lookup, "TEST_TOTAL_SHARDS");
  const std::optional<std::string> index = non_empty(lookup, "TEST_SHARD_INDEX");
  // One variable without the other leaves the shard unset and is no error, even when its text is
  // not a number.
  if (total && index) {
    const auto total_number = shard_number("TEST_TOTAL_SHARDS", *total);
    if (!total_number) return std::unexpected(total_number.error());
    const auto index_number = shard_number("TEST_SHARD_INDEX", *index);
    if (!index_number) return std::unexpected(index_number.error());
    // This also turns away a total of 0, since no index is below it, so `shard_of` never divides
    // by zero or steps by zero with a shard made here.
    if (*index_number >= *total_number) {
      return std::unexpected("TEST_SHARD_INDEX (" + *index + ") is not below TEST_TOTAL_SHARDS (" +
                             *total + ")");
    }
    environment.shard = Shard{*total_number, *index_number};
  }
  environment.shard_status_file = non_empty(lookup, "TEST_SHARD_STATUS_FILE");
  environment.junit_file = non_empty(lookup, "XML_OUTPUT_FILE");
  environment.premature_exit_file = non_empty(lookup, "TEST_PREMATURE_EXIT_FILE");
  environment.filter = non_empty(lookup, "TESTBRIDGE_TEST_ONLY");
  return environment;
}

std::vector<CheckDescriptor> shard_of(std::vector<CheckDescriptor> selected, const Shard& shard) {
  std::vector<CheckDescriptor> own;
  // The extra one covers the remainder: 10 checks in 3 shards reserve 4 places, and shard 0 takes
  // positions 0, 3, 6 and 9.
  own.reserve(selected.size() / shard.total + 1);
  // An index at or past the number of selected checks gives an empty shard.
  for (std::size_t position = shard.index; position < selected.size(); position += shard.total)
    own.push_back(std::move(selected[position]));
  return own;
}

bool touch_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // A failed close counts as failure too, though the file may exist by then.
  return ::close(fd) == 0;
}

}  // namespace checkrun
