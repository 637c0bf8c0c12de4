// Registered checks whose module name is given, defined out of name order.
#define CHECKRUN_MODULE "named::module"
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(zeta) {}

CHECKRUN_CHECK(alpha) {}

CHECKRUN_CHECK(Beta) {}
