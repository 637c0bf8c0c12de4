// Integration checks: one as long as the unit check that waits, and two ignored ones whose
// options come in either order.
#include <chrono>
#include <thread>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(full_cycle, checkrun::integration) {
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

CHECKRUN_CHECK(needs_rig, checkrun::ignored("no rig"), checkrun::integration) {
  CHECKRUN_TRUE(false);
}

CHECKRUN_CHECK(needs_net, checkrun::integration, checkrun::ignored) { CHECKRUN_TRUE(false); }
