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

/// The prefix of the variables unless a program chooses another (run_main's presets).
inline constexpr std::string_view DEFAULT_SETTINGS_PREFIX = "CHECKRUN";

/// The name of each setting's variable after the prefix and "_", in the order of Setting.
inline constexpr std::array<std::string_view, SETTING_COUNT> SETTING_SUFFIXES = {
    "CHECK_UNSTABLE",     "CHECK_THREADS",   "CHECK_NOCAPTURE",        "CHECK_SHUFFLE",
    "CHECK_SHUFFLE_SEED", "CHECK_TIME_UNIT", "CHECK_TIME_INTEGRATION", "CHECK_TIME_DOC",
    "CHECK_MIN_STACK",    "BACKTRACE"};

/// A setting's variable under `prefix`: the prefix, "_" and the setting's suffix.
std::string setting_variable(std::string_view prefix, Setting setting);

/// Whether a setting's value is taken as the bytes it holds; every other setting counts as unset
/// when its value is not valid UTF-8.
constexpr bool taken_as_bytes(Setting setting) { return setting == Setting::Backtrace; }

/// The values of every setting, each read once from an environment, and the variables' names.
/// What a value means, and whether a bad one matters, is for the part of the runner that uses
/// the setting to say.
class Settings {
 public:
  Settings() : Settings(DEFAULT_SETTINGS_PREFIX) {}
  /// Reads every variable of the table, named with `prefix`, from `env`, which gives values as
  /// bytes.
  static Settings from(const EnvLookup& env, std::string_view prefix = DEFAULT_SETTINGS_PREFIX);

  /// The value; absent when the variable is unset.
  const std::optional<std::string>& operator[](Setting setting) const {
    return values_[static_cast<std::size_t>(setting)];
  }
  /// Whether a switch is on: set to anything but "0".
  bool switched_on(Setting setting) const {
    const std::optional<std::string>& value = (*this)[setting];
    return value.has_value() && *value != "0";
  }
  /// The setting's variable: the prefix, "_" and its suffix ("CHECKRUN_CHECK_THREADS").
  std::string variable(Setting setting) const { return setting_variable(prefix_, setting); }
  const std::string& prefix() const { return prefix_; }

 private:
  explicit Settings(std::string_view prefix) : prefix_(prefix) {}

  std::string prefix_;
  std::array<std::optional<std::string>, SETTING_COUNT> values_{};
};

/// The settings of this process, read from its environment the first time they are asked for,
/// with the prefix use_settings_prefix chose (DEFAULT_SETTINGS_PREFIX until then).
const Settings& process_settings();

/// Chooses the prefix of the process's settings; when they were read with another one, they
/// are read again. Call on the main thread before any check runs.
void use_settings_prefix(std::string_view prefix);

/// Whether the json and junit formats need the development gate (-Z unstable-options); true
/// until use_format_gate says otherwise. Call on the main thread before options are read.
void use_format_gate(bool gated);
bool formats_gated();

}  // namespace checkrun

#endif
