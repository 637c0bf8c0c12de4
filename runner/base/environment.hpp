// Reading environment variables as text, and a lookup that can be replaced in tests.
#ifndef RUNNER_BASE_ENVIRONMENT_HPP
#define RUNNER_BASE_ENVIRONMENT_HPP

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace checkrun {

/// Looks up one variable; absent when unset or when its value is not valid UTF-8.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The process environment. A variable counts as set only when present and valid UTF-8.
std::optional<std::string> env_text(std::string_view name);

/// A lookup over the process environment (env_text).
EnvLookup process_environment();

}  // namespace checkrun

#endif
