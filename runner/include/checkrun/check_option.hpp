// What the arguments of CHECKRUN_CHECK after its identifier may say of its check.
#ifndef CHECKRUN_CHECK_OPTION_HPP
#define CHECKRUN_CHECK_OPTION_HPP

#include "checkrun/check_descriptor.hpp"

namespace checkrun {

/// `checkrun::ignored` (the check is skipped unless ignored checks are asked for) or
/// `checkrun::ignored("reason")` (the same, with the reason shown when it is skipped).
struct IgnoredOption {
  const char* reason = nullptr;

  constexpr IgnoredOption operator()(const char* why) const { return IgnoredOption{why}; }
};

/// `checkrun::integration`: the check is of the integration kind, not the unit kind.
struct KindOption {
  CheckKind kind = CheckKind::Unit;
};

inline constexpr IgnoredOption ignored{};
inline constexpr KindOption integration{CheckKind::Integration};

/// A check's options put together, in any order: `CheckOption{}` for none,
/// `CheckOption{checkrun::integration, checkrun::ignored("reason")}` for several. Each kind of
/// option is a type of its own with an `add` below.
struct CheckOption {
  bool ignore = false;
  const char* reason = nullptr;  ///< shown when skipped; only with `ignore`
  CheckKind kind = CheckKind::Unit;

  constexpr CheckOption() = default;
  template <class First, class... More>
  constexpr CheckOption(const First& first, const More&... more) {
    add(first);
    (add(more), ...);
  }

 private:
  constexpr void add(const IgnoredOption& option) {
    ignore = true;
    if (option.reason != nullptr) reason = option.reason;
  }
  constexpr void add(const KindOption& option) { kind = option.kind; }
};

}  // namespace checkrun

#endif
