// One terminal description as read from the compiled terminfo database.
#ifndef RUNNER_TERMINAL_TERMINAL_ENTRY_HPP
#define RUNNER_TERMINAL_TERMINAL_ENTRY_HPP

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace checkrun {

/// Capabilities keyed by their standard short names ("colors", "setaf", "sgr0", ...).
struct TerminalEntry {
  std::vector<std::string> names;  ///< the names section split at '|'
  std::set<std::string> booleans;  ///< only the capabilities present
  std::map<std::string, std::uint32_t> numbers;
  std::map<std::string, std::string> strings;  ///< raw bytes

  bool operator==(const TerminalEntry&) const = default;
};

}  // namespace checkrun

#endif
