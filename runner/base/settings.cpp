// Reading the runner's settings from the environment.
#include "runner/base/settings.hpp"

#include <array>
#include <atomic>
#include <vector>

#include "lib/utf8.hpp"

namespace checkrun {

namespace {

// The process's settings. Replaced only on the main thread before any check runs; the ones
// replaced are kept, so that a reference handed out earlier stays good.
std::atomic<const Settings*> current_settings{nullptr};

}  // namespace

Settings Settings::from(const EnvLookup& env, std::string_view prefix) {
  Settings settings(prefix);
  // The names are put together in one buffer: a short prefix, the usual case, needs no allocation.
  std::array<char, 128> stack_name;
  std::string heap_name;
  for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
    const auto setting = static_cast<Setting>(i);
    const std::string_view suffix = SETTING_SUFFIXES[i];
    const std::size_t size = prefix.size() + 1 + suffix.size();
    char* name = stack_name.data();
    if (size > stack_name.size()) {
      heap_name.resize(size);
      name = heap_name.data();
    }
    prefix.copy(name, prefix.size());
    name[prefix.size()] = '_';
    suffix.copy(name + prefix.size() + 1, suffix.size());
    std::optional<std::string> value = env(std::string_view(name, size));
    if (value && !taken_as_bytes(setting) && !is_valid_utf8(*value)) value.reset();
    settings.values_[i] = std::move(value);
  }
  return settings;
}

std::string setting_variable(std::string_view prefix, Setting setting) {
  std::string name(prefix);
  name += '_';
  name += SETTING_SUFFIXES[static_cast<std::size_t>(setting)];
  return name;
}

const Settings& process_settings() {
  if (const Settings* settings = current_settings.load(std::memory_order_acquire)) {
    return *settings;
  }
  use_settings_prefix(DEFAULT_SETTINGS_PREFIX);
  return *current_settings.load(std::memory_order_acquire);
}

void use_settings_prefix(std::string_view prefix) {
  const Settings* current = current_settings.load(std::memory_order_acquire);
  if (current != nullptr && current->prefix() == prefix) return;
  // Never freed: see current_settings. The replaced ones stay reachable from here.
  static std::vector<const Settings*>* const replaced = new std::vector<const Settings*>();
  if (current != nullptr) replaced->push_back(current);
  const Settings* read = new Settings(Settings::from(process_environment_bytes(), prefix));
  current_settings.store(read, std::memory_order_release);
}

namespace {
std::atomic<bool> format_gate{true};
}  // namespace

void use_format_gate(bool gated) { format_gate.store(gated); }

bool formats_gated() { return format_gate.load(); }

}  // namespace checkrun
