// The bake mode's accepted names, labels and debug names.
#include "lib/bake_mode.hpp"

namespace scenery {

// Converts between mode names and BakeMode values. Both labels from bake_mode_label are accepted
// here, so a label parses back to its mode; the debug names are not.
std::expected<BakeMode, std::string> BakeMode::from_str(std::string_view text) {
  if (text == "ace-compat" || text == "ace_compat" || text == "acecompat")
    return BakeMode::AceCompat;
  if (text == "strict") return BakeMode::Strict;
  std::string message = "unknown BakeMode `";
  message.append(text);
  message.append("` (expected `ace-compat` or `strict`)");
  return std::unexpected(std::move(message));
}

std::string_view BakeMode::debug_name() const {
  return value_ == AceCompat ? std::string_view{"AceCompat"} : std::string_view{"Strict"};
}

std::string_view bake_mode_label(BakeMode mode) {
  // Any value but AceCompat becomes "strict", so a new enumerator needs its own case here and in
  // debug_name.
  return mode.value() == BakeMode::AceCompat ? std::string_view{"ace-compat"}
                                             : std::string_view{"strict"};
}

}  // namespace scenery
