// Steps with messages, at explicit positions, on move-only values and on values with no debug
// form. The e2e test names the line and column of each failing step: moving a step moves its
// expected position with it.
#include <expected>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace net {
struct Endpoint {
  int port = 0;
  bool operator==(const Endpoint&) const = default;
};
}  // namespace net

namespace {
std::expected<std::unique_ptr<int>, int> boxed(int value) { return std::make_unique<int>(value); }
}  // namespace

CHECKRUN_CHECK(true_with_message) { CHECKRUN_TRUE(1 > 2, "ordering of small numbers"); }

CHECKRUN_CHECK(eq_with_message) { CHECKRUN_EQ(1 + 1, 3, "after the second batch"); }

CHECKRUN_CHECK(ge_with_message) { CHECKRUN_GE(2, (std::vector<int>{5, 6}.size() + 1), "size"); }

CHECKRUN_CHECK(near_with_message) { CHECKRUN_NEAR(1.0, 1.5, 0.25, 0.0, "speed"); }

CHECKRUN_CHECK(throws_with_message) { CHECKRUN_THROWS((void)0, std::out_of_range, "bounds"); }

CHECKRUN_CHECK(no_throw_with_message) { CHECKRUN_NO_THROW(throw 7, "quiet"); }

CHECKRUN_CHECK(ne_at_explicit_position) {
  checkrun::check_ne(4, 4, checkrun::SourcePos{"x.cpp", 1, 2});
}

CHECKRUN_CHECK(lt_at_explicit_position_with_message) {
  checkrun::check_lt(3, 2, checkrun::SourcePos{"y.cpp", 3, 4}, "order");
}

CHECKRUN_CHECK(no_debug_form) { CHECKRUN_EQ(net::Endpoint{80}, net::Endpoint{443}); }

CHECKRUN_CHECK(move_only_values) {
  // An rvalue gives the value moved out; an lvalue gives a reference into it.
  std::unique_ptr<int> taken = checkrun::check_value(boxed(5));
  CHECKRUN_EQ(*taken, 5);
  auto kept = boxed(6);
  std::unique_ptr<int>& inside = checkrun::check_value(kept, checkrun::here());
  CHECKRUN_EQ(inside.get(), kept->get());
  std::optional<std::unique_ptr<int>> maybe = std::make_unique<int>(7);
  CHECKRUN_EQ(*checkrun::check_some(std::move(maybe)), 7);
  CHECKRUN_EQ(checkrun::debug_form(std::vector<int>{1, 2}), "[1, 2]");
}
