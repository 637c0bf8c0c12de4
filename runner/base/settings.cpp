// Reading the runner's settings from the environment.
#include "runner/base/settings.hpp"

#include "runner/base/utf8.hpp"

namespace checkrun {

Settings Settings::from(const EnvLookup& env) {
  Settings settings;
  for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
    std::optional<std::string> value = env(SETTING_VARIABLES[i]);
    if (value && !taken_as_bytes(static_cast<Setting>(i)) && !is_valid_utf8(*value)) {
      value.reset();
    }
    settings.values_[i] = std::move(value);
  }
  return settings;
}

const Settings& process_settings() {
  static const Settings settings = Settings::from(process_environment_bytes());
  return settings;
}

}  // namespace checkrun
