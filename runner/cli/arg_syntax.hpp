// Splitting the runner's arguments into options, their values and free arguments.
#ifndef RUNNER_CLI_ARG_SYNTAX_HPP
#define RUNNER_CLI_ARG_SYNTAX_HPP

#include <array>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "runner/cli/option_table.hpp"

namespace checkrun {

/// The arguments sorted by option, before any meaning is given to them.
struct ScannedArgs {
  /// One element per occurrence of each option, in command-line order: its value, or empty
  /// for an option that takes none.
  std::array<std::vector<std::string>, OPTION_COUNT> given;
  /// Free arguments, in command-line order.
  std::vector<std::string> free;

  bool has(OptionId id) const { return !given[static_cast<std::size_t>(id)].empty(); }
  /// The values of every occurrence of an option.
  const std::vector<std::string>& values(OptionId id) const {
    return given[static_cast<std::size_t>(id)];
  }
};

/// Scans the arguments that follow the program name.
///
/// Grammar, left to right:
/// - "", "-" and anything not starting with "-" are free; after "--" every argument is free;
/// - "--name" or "--name=value" is a long option; a one-character name means the short option
///   of that letter;
/// - "-abc" is a cluster of short options; when one of them takes a value, the rest of the
///   cluster is that value;
/// - an option that takes a value and has none attached takes the next argument, whatever it is.
///
/// Fails with the message of the leftmost offending argument ("Unrecognized option: 'x'",
/// "Option 'x' does not take an argument", "Argument to option 'x' missing"); when the
/// arguments scan cleanly, with "Option 'x' given more than once" for the first option in
/// table order that is repeated (only --skip may be). Pure.
std::expected<ScannedArgs, std::string> scan_arguments(std::span<const std::string> args);

}  // namespace checkrun

#endif
