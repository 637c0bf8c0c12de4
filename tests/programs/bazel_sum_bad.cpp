// The check of the Bazel test's program that fails.
#define CHECKRUN_MODULE "sum_bad"
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(wrong) { CHECKRUN_EQ(2 + 2, 5); }
