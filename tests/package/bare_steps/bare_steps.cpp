// Every macro of the public header, each written either as it should be or, when the compile
// names it in BARE_STEP (a step, inside a function) or BARE_CHECK (a check, at namespace
// scope), as its bare name alone.
#include <stdexcept>

#include <checkrun/checkrun.hpp>

#if defined(BARE_STEP)
void bare() {
  BARE_STEP;  // the bare step
}
#elif defined(BARE_CHECK)
BARE_CHECK;  // the bare check
#else
const int rows[] = {1, 2};
CHECKRUN_CASES(cases, rows, row) { CHECKRUN_GT(row, 0); }

CHECKRUN_CHECK(every_step) {
  CHECKRUN_TRUE(true);
  CHECKRUN_EXPECT_TRUE(true);
  CHECKRUN_EQ(1, 1);
  CHECKRUN_NE(1, 2);
  CHECKRUN_LT(1, 2);
  CHECKRUN_LE(1, 1);
  CHECKRUN_GT(2, 1);
  CHECKRUN_GE(1, 1);
  CHECKRUN_NEAR(1.0, 1.0, 0.0, 0.0);
  CHECKRUN_EXPECT_EQ(1, 1);
  CHECKRUN_EXPECT_NE(1, 2);
  CHECKRUN_EXPECT_LT(1, 2);
  CHECKRUN_EXPECT_LE(1, 1);
  CHECKRUN_EXPECT_GT(2, 1);
  CHECKRUN_EXPECT_GE(1, 1);
  CHECKRUN_EXPECT_NEAR(1.0, 1.0, 0.0, 0.0);
  CHECKRUN_THROWS(throw std::runtime_error("x"), std::runtime_error);
  CHECKRUN_THROWS_WITH(throw std::runtime_error("x"), std::runtime_error, "x");
  CHECKRUN_THROWS_ANY(throw 1);
  CHECKRUN_NO_THROW((void)0);
  CHECKRUN_STATIC(true);
}
#endif
