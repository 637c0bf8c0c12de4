// The time limits of each check kind.
#include <gtest/gtest.h>

#include <chrono>

#include "runner/check/check_time.hpp"

namespace checkrun {
namespace {

using std::chrono::milliseconds;

// The unknown kind keeps 60 s and 120 s whatever the settings say.
TEST(TimeOptions, PicksLimitsByKind) {
  // Six different values, so a limit taken from another kind, or the two limits of one kind
  // swapped, fails a comparison.
  TimeOptions time;
  time.unit = {milliseconds(1), milliseconds(2)};
  time.integration = {milliseconds(3), milliseconds(4)};
  time.documentation = {milliseconds(5), milliseconds(6)};
  EXPECT_EQ(limits_for(time, CheckKind::Unit), time.unit);
  EXPECT_EQ(limits_for(time, CheckKind::Integration), time.integration);
  EXPECT_EQ(limits_for(time, CheckKind::Documentation), time.documentation);
  // The settings object still carries the six values, so this shows that none of them reaches the
  // unknown kind.
  EXPECT_EQ(limits_for(time, CheckKind::Unknown),
            (TimeLimits{std::chrono::seconds(60), std::chrono::seconds(120)}));
  const TimeOptions defaults;
  EXPECT_EQ(limits_for(defaults, CheckKind::Unit),
            (TimeLimits{milliseconds(50), milliseconds(100)}));
  // By default integration and documentation share one pair, so these comparisons cannot tell the
  // two apart; the distinct values set above do.
  EXPECT_EQ(limits_for(defaults, CheckKind::Integration),
            (TimeLimits{milliseconds(500), milliseconds(1000)}));
  EXPECT_EQ(limits_for(defaults, CheckKind::Documentation),
            (TimeLimits{milliseconds(500), milliseconds(1000)}));
}

}  // namespace
}  // namespace checkrun
