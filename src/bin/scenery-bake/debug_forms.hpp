// How the bake types show themselves in failure messages (found by the runner when it shows a
// value).
#ifndef SRC_BIN_SCENERY_BAKE_DEBUG_FORMS_HPP
#define SRC_BIN_SCENERY_BAKE_DEBUG_FORMS_HPP

#include <string>

#include "lib/bake_mode.hpp"
#include "src/bin/scenery-bake/bake_error.hpp"

namespace scenery {

/// The mode's debug name: "AceCompat" or "Strict".
std::string debug_form(const BakeMode& mode);

/// The error's multi-line form: message, "Caused by:" section, "Stack backtrace:" section.
std::string debug_form(const BakeError& error);

// The plain-text error of BakeMode::from_str is a std::string and shows in the runner's quoted
// text form; it needs nothing here.

}  // namespace scenery

#endif
