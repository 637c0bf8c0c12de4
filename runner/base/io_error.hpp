// An input/output failure of the runner: a report write, the log file, a colour sequence.
#ifndef RUNNER_BASE_IO_ERROR_HPP
#define RUNNER_BASE_IO_ERROR_HPP

#include <expected>
#include <string>

namespace checkrun {

/// What went wrong in a write, an open or a colour expansion.
struct IoError {
  enum class Kind { Os, InvalidData };
  Kind kind = Kind::Os;
  int os_code = 0;      ///< errno for Kind::Os, 0 otherwise
  std::string message;  ///< the system's description, or our own text for InvalidData

  /// An operating-system error from an errno value.
  static IoError from_errno(int code);
  /// Data that cannot be used (for instance a colour string that does not expand).
  static IoError invalid_data(std::string text);

  /// "DESCRIPTION (os error N)" for an OS error, the bare text otherwise.
  std::string describe() const;

  bool operator==(const IoError&) const = default;
};

using IoResult = std::expected<void, IoError>;

}  // namespace checkrun

#endif
