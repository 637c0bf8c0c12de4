// Masking the parts of a program's output that change from run to run or with edits elsewhere,
// so that the rest can be compared byte for byte. This is the tests' one masker: the end-to-end
// goldens pass every run through it too (the mask_output filter of this folder).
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
  /// A failure header's thread id: " (12345) failed at " becomes " (TID) failed at ".
  bool thread_ids = true;
  /// The line and column after this text: with ".cpp", "runner/x.cpp:12:7" becomes
  /// "runner/x.cpp:L:C"; nothing when unset.
  std::optional<std::string> positions_after = ".cpp";
  /// JSON's times: "exec_time": 0.01 becomes "exec_time": X.
  bool exec_times = false;
  /// JUnit's times: time="0.01" becomes time="X" and timestamp="..." timestamp="X".
  bool junit_times = false;
  /// Addresses: 0x and six or more hexadecimal digits become 0xADDR.
  bool addresses = false;
  /// The long-running notice's "after 60.0 s" becomes "after X.X s".
  bool waits = false;
};

/// The text with what `masks` names replaced by fixed placeholders.
std::string normalise(std::string_view text, const Masks& masks = {});

/// What the end-to-end goldens mask: every time, thread id, address and wait, and no source
/// position (the positions are part of the bytes a golden holds).
inline Masks golden_masks() {
  return {.times = true,
          .thread_ids = true,
          .positions_after = std::nullopt,
          .exec_times = true,
          .junit_times = true,
          .addresses = true,
          .waits = true};
}

/// Only the thread ids masked.
inline std::string without_thread_ids(std::string_view text) {
  return normalise(text, {.times = false, .thread_ids = true, .positions_after = std::nullopt});
}

}  // namespace testsupport

#endif
