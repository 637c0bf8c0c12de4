// A second check named named::module::alpha: linked with registered_checks_named.cpp, the
// program stops before running anything.
#define CHECKRUN_MODULE "named::module"
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(alpha) {}
