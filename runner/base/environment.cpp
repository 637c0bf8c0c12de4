// Environment lookup.
#include "runner/base/environment.hpp"

#include <cstdlib>
#include <string>

#include "runner/base/utf8.hpp"

namespace checkrun {

std::optional<std::string> env_text(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

EnvLookup process_environment() {
  return [](std::string_view name) { return env_text(name); };
}

std::optional<std::string> env_bytes(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

EnvLookup process_environment_bytes() {
  return [](std::string_view name) { return env_bytes(name); };
}

}  // namespace checkrun
