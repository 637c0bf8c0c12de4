// A ring buffer's checks with fixtures: each set-up and tear-down prints, so the captured output
// shows when they run; set-ups and tear-downs fail, throw and skip.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#define CHECKRUN_MODULE "ring"
#include <checkrun/checkrun.hpp>

namespace {

struct Filled {
  Filled() {
    checkrun::print("set up\n");
    values.push_back(1);
    values.push_back(2);
  }
  ~Filled() { checkrun::print("torn down with " + std::to_string(values.size()) + "\n"); }
  std::vector<int> values;
};

struct FailingSetUp {
  FailingSetUp() { CHECKRUN_TRUE(false, "no ring"); }
  ~FailingSetUp() { checkrun::print("never torn down\n"); }
};

struct ThrowingSetUp {
  ThrowingSetUp() { throw std::runtime_error("no memory for the ring"); }
};

struct SkippingSetUp {
  SkippingSetUp() { checkrun::skip("no ring device"); }
};

struct FailingTearDown {
  ~FailingTearDown() {
    CHECKRUN_EQ(left_over, 0);
    checkrun::print("the tear-down goes on\n");
  }
  int left_over = 1;
};

}  // namespace

CHECKRUN_CHECK_WITH(Filled, grows) {
  values.push_back(3);
  CHECKRUN_EQ(values.size(), std::size_t{3});
}

// Runs beside `grows` with a fixture of its own, which that check's push does not reach.
CHECKRUN_CHECK_WITH(Filled, starts_with_two, checkrun::integration) {
  CHECKRUN_EQ(values.size(), std::size_t{2});
}

CHECKRUN_CHECK_WITH(Filled, body_fails) {
  values.clear();
  CHECKRUN_EQ(values.size(), std::size_t{2});
  checkrun::print("not reached\n");
}

CHECKRUN_CHECK_WITH(Filled, sections) {
  checkrun::print("body with " + std::to_string(values.size()) + "\n");
  values.push_back(0);
  CHECKRUN_SECTION(first) { values.push_back(1); }
  CHECKRUN_SECTION(second) { values.push_back(2); }
}

CHECKRUN_CHECK_WITH(FailingSetUp, set_up_fails) { checkrun::print("body\n"); }

CHECKRUN_CHECK_WITH(ThrowingSetUp, set_up_throws) { checkrun::print("body\n"); }

CHECKRUN_CHECK_WITH(SkippingSetUp, set_up_skips) { checkrun::print("body\n"); }

CHECKRUN_CHECK_WITH(FailingTearDown, tear_down_fails) { checkrun::print("body\n"); }

// The tear-down's failure while the body's failure unwinds: both texts, one failed check.
CHECKRUN_CHECK_WITH(FailingTearDown, both_fail) { CHECKRUN_TRUE(left_over == 0); }

CHECKRUN_CHECK_WITH(FailingTearDown, mended, checkrun::ignored("mended later")) { left_over = 0; }
