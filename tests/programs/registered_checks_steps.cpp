// Registered checks for the tests of the registration and step macros: each failing check fails
// at its first step, so its failure text shows that step's message and position. The tests
// compare those positions (lines and columns of this file) byte for byte.
#include <cstdint>
#include <expected>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
// clang-format off
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(steps_that_hold) {
  CHECKRUN_TRUE(1 + 1 == 2);
  CHECKRUN_EQ(std::uint8_t{200}, 200);
  CHECKRUN_NE(std::string("a"), "b");
  CHECKRUN_LT(-1, 0u);
  CHECKRUN_LE(2, 2);
  CHECKRUN_GT(3.5, 3);
  CHECKRUN_GE(std::string("b"), std::string("a"));
  CHECKRUN_NEAR(1.0, 1.0 + 1e-12, 1e-9, 0.0);
  CHECKRUN_NEAR(1e6, 1e6 + 1.0, 0.0, 1e-5);
  CHECKRUN_THROWS(throw std::out_of_range("index"), std::logic_error);
  CHECKRUN_NO_THROW(std::vector<int>(3).at(2));
  checkrun::check_true(true, "true");
  checkrun::check_eq(std::vector<int>{1, 2}, std::vector<int>{1, 2});
  CHECKRUN_EQ(checkrun::check_value(std::expected<int, std::string>(7)), 7);
  CHECKRUN_EQ(checkrun::check_some(std::optional<int>(8)), 8);
}

CHECKRUN_CHECK(true_fails) {
  CHECKRUN_TRUE(std::string("abc").empty());
}

CHECKRUN_CHECK(eq_fails) {
  CHECKRUN_EQ(std::vector<int>{1, 2}, std::vector<int>{1, 3});
}

CHECKRUN_CHECK(ne_fails) {
  CHECKRUN_NE(3, 3u);
}

CHECKRUN_CHECK(lt_fails) {
  CHECKRUN_LT(0u, -1);
}

CHECKRUN_CHECK(le_fails) {
  CHECKRUN_LE(std::string("b"), "a");
}

CHECKRUN_CHECK(gt_fails) {
  CHECKRUN_GT(2.5, 2.5);
}

CHECKRUN_CHECK(ge_fails) {
  CHECKRUN_GE(-5, 4);
}

CHECKRUN_CHECK(near_fails) {
  CHECKRUN_NEAR(1.0, 1.5, 0.25, 0.125);
}

CHECKRUN_CHECK(throws_nothing) {
  CHECKRUN_THROWS(std::vector<int>(3).at(2), std::out_of_range);
}

CHECKRUN_CHECK(throws_another_type) {
  CHECKRUN_THROWS(throw std::runtime_error("disk full"), std::out_of_range);
}

CHECKRUN_CHECK(no_throw_fails) {
  CHECKRUN_NO_THROW(throw 42);
}

CHECKRUN_CHECK(check_true_at_its_call) {
  checkrun::check_true(false, "false");
}

CHECKRUN_CHECK(check_eq_at_its_call) {
    checkrun::check_eq(1, 2);
}

CHECKRUN_CHECK(check_value_at_its_call) {
  checkrun::check_value(std::expected<int, std::string>(std::unexpected("no disk")));
}

CHECKRUN_CHECK(check_some_at_its_call) {
  checkrun::check_some(std::optional<int>());
}

  CHECKRUN_CHECK(exception_escapes) {
  throw std::invalid_argument("bad port");
}
