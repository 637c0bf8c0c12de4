// The bake mode: its accepted names, its label and its debug name.
#ifndef LIB_BAKE_MODE_HPP
#define LIB_BAKE_MODE_HPP

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace scenery {

class BakeMode {
 public:
  enum Value : std::uint8_t { AceCompat, Strict };

  constexpr BakeMode(Value v) : value_(v) {}  // NOLINT: implicit, so BakeMode::Strict is a mode

  /// Accepts exactly "ace-compat", "ace_compat", "acecompat" and "strict" (case-sensitive,
  /// nothing trimmed); anything else fails with
  /// "unknown BakeMode `{}` (expected `ace-compat` or `strict`)" quoting the input as passed.
  static std::expected<BakeMode, std::string> from_str(std::string_view text);

  constexpr Value value() const { return value_; }
  /// "AceCompat" or "Strict".
  std::string_view debug_name() const;

  constexpr bool operator==(const BakeMode&) const = default;

 private:
  Value value_;
};

/// "ace-compat" or "strict".
std::string_view bake_mode_label(BakeMode mode);

}  // namespace scenery

#endif
