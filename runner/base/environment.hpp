// Reading environment variables as text, and a lookup that can be replaced in tests.
#ifndef RUNNER_BASE_ENVIRONMENT_HPP
#define RUNNER_BASE_ENVIRONMENT_HPP

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace checkrun {

/// Looks up one variable; absent when unset. A lookup over text (process_environment) also
/// treats a value that is not valid UTF-8 as unset; one over bytes (process_environment_bytes)
/// gives any value as it is.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The process environment. A variable counts as set only when present and valid UTF-8.
std::optional<std::string> env_text(std::string_view name);

/// A lookup over the process environment (env_text).
EnvLookup process_environment();

/// The value of a variable as the bytes it holds; absent when unset.
std::optional<std::string> env_bytes(std::string_view name);

/// A lookup over the process environment that gives values as bytes (env_bytes).
EnvLookup process_environment_bytes();

}  // namespace checkrun

#endif
