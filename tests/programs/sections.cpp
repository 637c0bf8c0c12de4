// Checks with sections, with the linked main: the order the sections run in (each run prints its
// path), a failing section among passing ones, and an exception escaping a nested section.
#include <stdexcept>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(ring_sections) {
  std::vector<int> ring{1, 2, 3};
  checkrun::print("set up " + std::to_string(ring.size()) + "\n");
  CHECKRUN_SECTION(clear) {
    ring.clear();
    checkrun::print("clear\n");
    CHECKRUN_SECTION(then_push) {
      ring.push_back(4);
      checkrun::print("then_push\n");
      CHECKRUN_EQ(ring.size(), 2u, "one pushed after a clear");
    }
    CHECKRUN_SECTION(stays_empty) {
      checkrun::print("stays_empty\n");
      CHECKRUN_TRUE(ring.empty());
    }
  }
  CHECKRUN_SECTION(pop) {
    ring.pop_back();
    checkrun::print("pop\n");
    CHECKRUN_EQ(ring.size(), 2u);
  }
  checkrun::print("end\n");
}

CHECKRUN_CHECK(all_pass) {
  int value = 1;
  CHECKRUN_SECTION(doubled) { CHECKRUN_EQ(value * 2, 2); }
  CHECKRUN_SECTION(negated) { CHECKRUN_EQ(-value, -1); }
}

CHECKRUN_CHECK(throws_in_a_section) {
  CHECKRUN_SECTION(outer) {
    CHECKRUN_SECTION(inner) { throw std::runtime_error("no device"); }
  }
  CHECKRUN_SECTION(after) { CHECKRUN_EXPECT_EQ(1 + 1, 3); }
}
