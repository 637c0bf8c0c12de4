// Environment lookup.
#include "runner/base/environment.hpp"

#include <cstring>
#include <string>

#include "lib/utf8.hpp"

// Looks up environment variables by scanning `environ` for names given as views. Both lookups copy
// the value into a string; env_text reports a value that is not valid UTF-8 as unset, while
// env_bytes hands it over unchanged. The two factory functions wrap them as EnvLookup callables.
extern char** environ;

namespace checkrun {

namespace {

// The value of the variable `name`, as getenv finds it, without making a C string of the name.
const char* find_variable(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const char c : name) {
    // With '=' allowed, the name "A=B" would match the entry "A=B=C".
    if (c == '=' || c == '\0') return nullptr;
  }
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* const text = *entry;
    if (text[0] != name[0]) continue;
    // A match proves the entry has at least as many characters as the name, so the next index is
    // readable; the '=' there keeps PATH from matching PATHS.
    if (std::strncmp(text, name.data(), name.size()) == 0 && text[name.size()] == '=')
      return text + name.size() + 1;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> env_text(std::string_view name) {
  const char* value = find_variable(name);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

EnvLookup process_environment() {
  return [](std::string_view name) { return env_text(name); };
}

std::optional<std::string> env_bytes(std::string_view name) {
  const char* value = find_variable(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

EnvLookup process_environment_bytes() {
  return [](std::string_view name) { return env_bytes(name); };
}

}  // namespace checkrun
