// The registry of the sixteen checks: constant data, and the runner's copies of it.
#ifndef SRC_BIN_SCENERY_BAKE_REGISTRY_HPP
#define SRC_BIN_SCENERY_BAKE_REGISTRY_HPP

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace scenery {

/// One registered check as constant data. Every check of this registry starts and ends on
/// `line`, starts in column 8, is of the unknown kind, not ignored and not expected to fail.
struct RegisteredCheck {
  std::string_view name;
  std::size_t line;
  std::size_t end_col;
  checkrun::CheckFn entry;
};

/// The sixteen checks in ascending byte order of their names, the order they run in.
std::span<const RegisteredCheck> registered_checks();

/// The descriptor of one registered check, every field as registered.
checkrun::CheckDescriptor descriptor_of(const RegisteredCheck& check);

/// Fresh copies of all sixteen descriptors, in registry order, for the runner to own.
std::vector<checkrun::CheckDescriptor> registry_descriptors();

}  // namespace scenery

#endif
