// A header of checks included by a second source file, whose own module name its checks do not
// take.
#define CHECKRUN_MODULE "elsewhere"
#include "tests/check/shared_checks.hpp"

CHECKRUN_CHECK(own) {}
