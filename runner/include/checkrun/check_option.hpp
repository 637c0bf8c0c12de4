// What the second argument of CHECKRUN_CHECK may say of its check.
#ifndef CHECKRUN_CHECK_OPTION_HPP
#define CHECKRUN_CHECK_OPTION_HPP

namespace checkrun {

/// `checkrun::ignored` (the check is skipped unless ignored checks are asked for) or
/// `checkrun::ignored("reason")` (the same, with the reason shown when it is skipped).
struct CheckOption {
  bool ignore = false;
  const char* reason = nullptr;

  constexpr CheckOption operator()(const char* why) const { return CheckOption{ignore, why}; }
};

inline constexpr CheckOption ignored{true, nullptr};

}  // namespace checkrun

#endif
