// The error value of the fallible bake helpers: a message, its chain of causes, a backtrace.
#ifndef SRC_BIN_SCENERY_BAKE_BAKE_ERROR_HPP
#define SRC_BIN_SCENERY_BAKE_BAKE_ERROR_HPP

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scenery {

class BakeError {
 public:
  /// From a message: no causes; records a backtrace when the environment asks for one.
  static BakeError from_message(std::string message);
  /// Wraps a lower-level failure's text with a context message; records a backtrace.
  static BakeError wrap(std::string context, std::string cause);
  /// Takes over an OS failure (errno) without context: "{description} (os error {n})".
  static BakeError from_os_error(int code);

  /// Adds a context message in front; the previous message becomes the first cause.
  /// Keeps the recorded backtrace.
  BakeError with_context(std::string context) &&;

  const std::string& message() const { return message_; }
  const std::vector<std::string>& causes() const { return causes_; }
  /// The backtrace text, when one was recorded.
  std::optional<std::string> backtrace() const;

  /// The multi-line debug form: message, "Caused by:" section, "Stack backtrace:" section.
  std::string debug_form() const;

 private:
  struct Frames;
  std::string message_;
  std::vector<std::string> causes_;
  std::shared_ptr<const Frames> frames_;  ///< null when no backtrace was recorded
};

namespace detail {

/// Whether errors record a backtrace, given the values of SCENERY_ERROR_BACKTRACE and
/// SCENERY_BACKTRACE (null when unset): the first, when set, decides ("0" is off, anything
/// else on); otherwise the second is on unless unset or "0". BakeError asks this once per
/// process, at its first error, and keeps the answer.
bool error_backtrace_wanted(const char* error_setting, const char* general_setting);

/// The text of an operating-system error: "{description} (os error {code})".
std::string os_error_text(int code);

}  // namespace detail

}  // namespace scenery

#endif
