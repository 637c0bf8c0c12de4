// A check of its own under the name of a shared check: two checks of one name.
#define CHECKRUN_MODULE "shared_checks"
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(capacity_one) { CHECKRUN_TRUE(true); }
