// Debug forms of the bake mode and the bake error.
#include "src/bin/scenery-bake/debug_forms.hpp"

namespace scenery {

std::string debug_form(const BakeMode& mode) { return std::string(mode.debug_name()); }

std::string debug_form(const BakeError& error) { return error.debug_form(); }

}  // namespace scenery
