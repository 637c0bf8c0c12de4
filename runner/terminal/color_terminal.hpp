// Colour sequences for the terminal named by the environment, from its terminfo description.
#ifndef RUNNER_TERMINAL_COLOR_TERMINAL_HPP
#define RUNNER_TERMINAL_COLOR_TERMINAL_HPP

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "runner/base/environment.hpp"
#include "runner/base/io_error.hpp"
#include "runner/terminal/terminal_entry.hpp"

namespace checkrun {

/// A terminal description with its colour count. Pure: it forms sequences, the sink writes them.
class ColorTerminal {
 public:
  explicit ColorTerminal(TerminalEntry entry);

  /// Finds and reads the description named by TERM (TERMINFO, TERMINFO_DIRS, HOME, the fixed
  /// directories, the MSYSCON fallback). Absent when no usable description exists. `env` gives
  /// values as bytes (process_environment_bytes): the three directory variables are paths and
  /// are used as they are, while a TERM that is not valid UTF-8 counts as unset.
  /// A TERM that is empty, holds "/" or is "." or ".." names no file: it is treated as a
  /// terminal the database does not hold, so the built-in entry for MSYSCON "mintty.exe" still
  /// applies; an unset TERM never gets it. The entry keeps only the capabilities used here.
  static std::optional<ColorTerminal> from_environment(const EnvLookup& env);

  std::uint32_t color_count() const { return colors_; }
  const TerminalEntry& entry() const { return entry_; }

  /// The bytes that set foreground colour `color`; absent when nothing is to be written;
  /// an InvalidData IoError when the capability cannot be expanded.
  std::expected<std::optional<std::string>, IoError> foreground(std::uint32_t color) const;
  /// The bytes that reset the attributes: sgr0, else sgr, else op, expanded with no parameters
  /// by the rules of setaf, delays removed after expansion; absent when none exists; an
  /// InvalidData IoError when the capability cannot be expanded.
  std::expected<std::optional<std::string>, IoError> reset() const;

 private:
  TerminalEntry entry_;
  std::uint32_t colors_ = 0;
};

}  // namespace checkrun

#endif
