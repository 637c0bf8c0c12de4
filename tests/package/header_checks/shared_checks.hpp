// Checks that every file including this header shares.
#ifndef SHARED_CHECKS_HPP
#define SHARED_CHECKS_HPP

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(capacity_one) { CHECKRUN_EQ(1 + 0, 1); }

struct Size {
  const char* label;
  int value;
};
inline const Size SIZES[] = {{"small", 1}, {"large", 64}};
CHECKRUN_CASES(sizes, SIZES, size) { CHECKRUN_GT(size.value, 0); }

#endif
