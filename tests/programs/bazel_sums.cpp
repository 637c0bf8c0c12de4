// The checks of the Bazel test's program that pass.
#define CHECKRUN_MODULE "sum"
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(one) { CHECKRUN_EQ(1 + 0, 1); }
CHECKRUN_CHECK(two) { CHECKRUN_EQ(1 + 1, 2); }
CHECKRUN_CHECK(three) { CHECKRUN_EQ(1 + 2, 3); }
CHECKRUN_CHECK(four) { CHECKRUN_EQ(2 + 2, 4); }
CHECKRUN_CHECK(five) { CHECKRUN_EQ(2 + 3, 5); }
CHECKRUN_CHECK(six) { CHECKRUN_EQ(3 + 3, 6); }
CHECKRUN_CHECK(seven) { CHECKRUN_EQ(3 + 4, 7); }
