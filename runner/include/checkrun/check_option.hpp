// What the arguments of CHECKRUN_CHECK after its identifier may say of its check.
#ifndef CHECKRUN_CHECK_OPTION_HPP
#define CHECKRUN_CHECK_OPTION_HPP

#include <cstddef>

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

/// The most tags one check may carry, over all its `checkrun::tags` options together.
inline constexpr std::size_t MAX_CHECK_TAGS = 8;

/// `checkrun::tags("slow", "net")`: words the check carries, which `@slow` selects and CTest
/// takes as its labels. A tag is a word of letters, digits, `_` and `-`; the runner says so at
/// start when one is not.
struct TagsOption {
  const char* names[MAX_CHECK_TAGS] = {};
  std::size_t count = 0;
};

template <class... Names>
constexpr TagsOption tags(const Names&... names) {
  static_assert(sizeof...(Names) >= 1, "checkrun::tags names at least one tag");
  static_assert(sizeof...(Names) <= MAX_CHECK_TAGS, "a check carries at most 8 tags");
  TagsOption option;
  ((option.names[option.count++] = names), ...);
  return option;
}

inline constexpr IgnoredOption ignored{};
inline constexpr KindOption integration{CheckKind::Integration};

/// A check's options put together, in any order: `CheckOption{}` for none,
/// `CheckOption{checkrun::integration, checkrun::ignored("reason")}` for several. Each kind of
/// option is a type of its own with an `add` below.
struct CheckOption {
  bool ignore = false;
  const char* reason = nullptr;  ///< shown when skipped; only with `ignore`
  CheckKind kind = CheckKind::Unit;
  /// The first `tag_count` are the check's tags; one slot more than a check may carry keeps a
  /// tag too many, which the runner then reports at start.
  const char* tags[MAX_CHECK_TAGS + 1] = {};
  std::size_t tag_count = 0;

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
  constexpr void add(const TagsOption& option) {
    for (std::size_t i = 0; i < option.count; ++i) {
      if (tag_count == MAX_CHECK_TAGS + 1) return;
      tags[tag_count++] = option.names[i];
    }
  }
};

}  // namespace checkrun

#endif
