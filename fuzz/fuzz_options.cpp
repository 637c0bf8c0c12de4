// Fuzz target: the option parser over arbitrary arguments and environment values.
//
// Input layout: one byte whose low seven bits say which of the parse-time variables are set,
// then NUL-separated fields: first the values of the set variables, in the order below, then
// the arguments (program name first).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/cli/options.hpp"

namespace {

// Cuts each fuzz input into environment values and arguments, passes both to
// checkrun::parse_options and traps when the outcome breaks a rule. The mask byte selects entries
// of this table by index, the first fields become their values, and the fields left over become
// the arguments. The table's order is therefore part of the input layout: moving an entry changes
// what saved inputs mean.
constexpr std::string_view VARIABLES[] = {
    "CHECKRUN_CHECK_UNSTABLE",     "CHECKRUN_CHECK_NOCAPTURE", "CHECKRUN_CHECK_SHUFFLE",
    "CHECKRUN_CHECK_SHUFFLE_SEED", "CHECKRUN_CHECK_TIME_UNIT", "CHECKRUN_CHECK_TIME_INTEGRATION",
    "CHECKRUN_CHECK_TIME_DOC",
};
constexpr std::size_t VARIABLE_COUNT = std::size(VARIABLES);

std::vector<std::string> split_fields(std::string_view bytes) {
  std::vector<std::string> fields;
  if (bytes.empty()) return fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = bytes.find('\0', start);
    // At the last field `end` is npos, and substr cuts the huge count down to what is left. The
    // bytes "a\0\0b" give "a", "" and "b".
    fields.emplace_back(bytes.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

// A result the parser must never produce.
void require(bool condition) {
  // Unlike assert, this stays active when NDEBUG is defined.
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned mask = data[0];
  std::vector<std::string> fields =
      split_fields(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  std::optional<std::string> values[VARIABLE_COUNT];
  std::size_t next = 0;
  for (std::size_t i = 0; i < VARIABLE_COUNT; ++i) {
    // A mask of 0x05 gives fields 0 and 1 to variables 0 and 2, and the arguments start at field
    // 2. A selected variable with no field left is set but empty, not unset.
    if ((mask >> i & 1U) != 0) values[i] = next < fields.size() ? fields[next++] : std::string();
  }
  const std::vector<std::string> args(
      fields.begin() + static_cast<std::ptrdiff_t>(std::min(next, fields.size())), fields.end());

  const checkrun::EnvLookup env = [&values](std::string_view name) -> std::optional<std::string> {
    for (std::size_t i = 0; i < VARIABLE_COUNT; ++i) {
      if (VARIABLES[i] == name) return values[i];
    }
    return std::nullopt;
  };

  const checkrun::ParseOutcome outcome = checkrun::parse_options(args, env);
  if (const auto* options = std::get_if<checkrun::RunnerOptions>(&outcome)) {
    require(!options->test_threads || *options->test_threads > 0);
    require(options->run_checks || options->run_benches);
    if (options->time_options) {
      for (const auto& limits : {options->time_options->unit, options->time_options->integration,
                                 options->time_options->documentation}) {
        require(limits.warn <= limits.critical && limits.warn.count() >= 0);
      }
    }
  } else if (const auto* help = std::get_if<checkrun::HelpRequested>(&outcome)) {
    require(help->text.starts_with("Usage: ") && help->text.ends_with("\n"));
  } else if (const auto* error = std::get_if<checkrun::OptionError>(&outcome)) {
    require(!error->message.empty());
  } else {
    // std::get throws when the outcome holds any other alternative, so a kind not handled above
    // ends the run instead of passing unchecked.
    require(!std::get<checkrun::SettingFailure>(outcome).message.empty());
  }
  return 0;
}
