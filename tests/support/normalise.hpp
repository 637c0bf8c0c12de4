// Masking the parts of a program's output that change from run to run or with edits elsewhere,
// so that the rest can be compared byte for byte.
#ifndef TESTS_SUPPORT_NORMALISE_HPP
#define TESTS_SUPPORT_NORMALISE_HPP

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

/// What normalise() masks.
struct Masks {
  /// "finished in 0.01s" becomes "finished in X.XXs", a check time "<0.003s>" "<X.XXXs>".
  bool times = true;
  /// A failure header's thread id: "' (12345) failed at " becomes "' (TID) failed at ".
  bool thread_ids = true;
  /// The line and column after this text: with ".cpp", "runner/x.cpp:12:7" becomes
  /// "runner/x.cpp:L:C"; nothing when unset.
  std::optional<std::string> positions_after = ".cpp";
};

/// The text with what `masks` names replaced by fixed placeholders.
std::string normalise(std::string_view text, const Masks& masks = {});

/// Only the thread ids masked.
inline std::string without_thread_ids(std::string_view text) {
  return normalise(text, {.times = false, .thread_ids = true, .positions_after = std::nullopt});
}

}  // namespace testsupport

#endif
