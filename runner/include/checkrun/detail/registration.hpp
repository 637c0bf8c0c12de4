// What CHECKRUN_CHECK is built from: a static object per check that links itself into the
// program's list of checks.
#ifndef CHECKRUN_DETAIL_REGISTRATION_HPP
#define CHECKRUN_DETAIL_REGISTRATION_HPP

#include <string_view>

#include "checkrun/detail/descriptor.hpp"
#include "checkrun/detail/position.hpp"

namespace checkrun::detail {

/// The stem of a file's name: its last path component up to its last ".".
constexpr std::string_view file_stem(std::string_view path) {
  if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  if (const auto dot = path.find_last_of('.'); dot != std::string_view::npos && dot != 0)
    path = path.substr(0, dot);
  return path;
}

/// Where a CHECKRUN_CHECK stands: its position and its module name (the file's stem when the
/// file names none).
struct CheckSite {
  constexpr CheckSite(std::string_view module_name, const SourcePos& at)
      : pos(at), module(module_name.empty() ? file_stem(at.path) : module_name) {}

  SourcePos pos;
  std::string_view module;
};

/// One registered check: a static object that links itself into the program's list when it is
/// constructed. Its texts are string literals, so it owns nothing and allocates nothing.
class CheckRegistration {
 public:
  CheckRegistration(const CheckSite& site, std::string_view function, CheckFn entry) noexcept;
  CheckRegistration(const CheckRegistration&) = delete;
  CheckRegistration& operator=(const CheckRegistration&) = delete;

  /// The check's descriptor: name, source path, span and entry.
  CheckDescriptor descriptor() const;
  const CheckRegistration* next() const { return next_; }

 private:
  CheckSite site_;
  std::string_view function_;
  CheckFn entry_;
  const CheckRegistration* next_;
};

}  // namespace checkrun::detail

#endif
