// A source file of its own module that includes the shared checks.
#define CHECKRUN_MODULE "ring"
#include "shared_checks.hpp"

CHECKRUN_CHECK(wraps) { CHECKRUN_EQ(5 % 4, 1); }
