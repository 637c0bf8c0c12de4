// Checks in a header that two source files of the check tests include: each registers once.
#ifndef TESTS_CHECK_SHARED_CHECKS_HPP
#define TESTS_CHECK_SHARED_CHECKS_HPP

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(capacity_one) {}

struct SharedRow {
  const char* label;
};
inline const SharedRow SHARED_ROWS[] = {{"first"}, {"second"}};
CHECKRUN_CASES(sizes, SHARED_ROWS, row) { static_cast<void>(row); }

#endif
