// A second source file that includes the shared checks.
#include "shared_checks.hpp"

CHECKRUN_CHECK(reads) { CHECKRUN_TRUE(true); }
