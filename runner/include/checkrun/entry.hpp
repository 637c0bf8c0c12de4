// The start of a program's own main that passes run_main presets of its own.
#ifndef CHECKRUN_ENTRY_HPP
#define CHECKRUN_ENTRY_HPP

#include <checkrun/checkrun.hpp>

namespace checkrun {

/// start_process(), and from then on the settings are those of `presets.settings_prefix`, so
/// that failures before the run (an argument that is not UTF-8, a name found twice) name and
/// follow the settings the run will. Call it first thing in main in place of start_process(),
/// with the presets main then hands to run_main.
void start_process(const RunPresets& presets);

}  // namespace checkrun

#endif
