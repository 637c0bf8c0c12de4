// The runner's settings in the environment: one table of the variables, read once.
#ifndef RUNNER_BASE_SETTINGS_HPP
#define RUNNER_BASE_SETTINGS_HPP

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runner/base/environment.hpp"

namespace checkrun {

/// Each environment variable the runner reads (the terminal's own variables aside).
enum class Setting : std::size_t {
  Unstable,         ///< allows -Z unstable-options
  Threads,          ///< checks at once when --test-threads is absent
  NoCapture,        ///< any value but 0 turns output capture off
  Shuffle,          ///< any value but 0 shuffles (with -Z unstable-options)
  ShuffleSeed,      ///< the shuffle seed (with -Z unstable-options)
  TimeUnit,         ///< warn and critical time of unit checks, "WARN,CRITICAL" in ms
  TimeIntegration,  ///< the same for integration checks
  TimeDoc,          ///< the same for documentation checks
  MinStack,         ///< stack size of worker threads in bytes
  Backtrace,        ///< backtraces in failure texts: unset or 0 off, "full", else short
};

inline constexpr std::size_t SETTING_COUNT = 10;

/// The variable of each setting, in the order of Setting.
inline constexpr std::array<std::string_view, SETTING_COUNT> SETTING_VARIABLES = {
    "SCENERY_CHECK_UNSTABLE",         "SCENERY_CHECK_THREADS",
    "SCENERY_CHECK_NOCAPTURE",        "SCENERY_CHECK_SHUFFLE",
    "SCENERY_CHECK_SHUFFLE_SEED",     "SCENERY_CHECK_TIME_UNIT",
    "SCENERY_CHECK_TIME_INTEGRATION", "SCENERY_CHECK_TIME_DOC",
    "SCENERY_CHECK_MIN_STACK",        "SCENERY_BACKTRACE"};

constexpr std::string_view variable_of(Setting setting) {
  return SETTING_VARIABLES[static_cast<std::size_t>(setting)];
}

/// Whether a setting's value is taken as the bytes it holds; every other setting counts as unset
/// when its value is not valid UTF-8.
constexpr bool taken_as_bytes(Setting setting) { return setting == Setting::Backtrace; }

/// The values of every setting, each read once from an environment. What a value means, and
/// whether a bad one matters, is for the part of the runner that uses the setting to say.
class Settings {
 public:
  Settings() = default;
  /// Reads every variable of the table from `env`, which gives values as bytes.
  static Settings from(const EnvLookup& env);

  /// The value; absent when the variable is unset.
  const std::optional<std::string>& operator[](Setting setting) const {
    return values_[static_cast<std::size_t>(setting)];
  }
  /// Whether a switch is on: set to anything but "0".
  bool switched_on(Setting setting) const {
    const std::optional<std::string>& value = (*this)[setting];
    return value.has_value() && *value != "0";
  }

 private:
  std::array<std::optional<std::string>, SETTING_COUNT> values_{};
};

/// The settings of this process, read from its environment the first time they are asked for.
const Settings& process_settings();

}  // namespace checkrun

#endif
