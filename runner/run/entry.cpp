// The start of a program's own main with presets of its own.
#include <checkrun/entry.hpp>

#include "runner/base/settings.hpp"

namespace checkrun {

// The default presets keep the settings' default prefix, so a main that calls plain
// start_process() names its settings before the run as the run does.
static_assert(RunPresets{}.settings_prefix == DEFAULT_SETTINGS_PREFIX);

void start_process(const RunPresets& presets) {
  start_process();
  use_settings_prefix(presets.settings_prefix);
}

}  // namespace checkrun
