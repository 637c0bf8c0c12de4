// Every step, failing at a known line and column, the debug forms of standard and unknown types,
// and a table check: the same report at every language level and with every compiler.
#define CHECKRUN_MODULE "levels"
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace net {

// Offers == and no stream output, so a failing comparison has to report a type it knows nothing
// about.
struct Endpoint {
  int port;
  bool operator==(const Endpoint& other) const { return port == other.port; }
};

enum class Color { red, green = 2 };

// A class whose != is broken: it says no two values differ.
struct Broken {
  int value;
  bool operator==(const Broken& other) const { return value == other.value; }
  bool operator!=(const Broken&) const { return false; }
};

}  // namespace net

CHECKRUN_CHECK(comparisons) { CHECKRUN_EQ(std::vector<int>{1, 2}, std::vector<int>{1, 3}); }

// The equal pair passes through ==. For 1 and 2 the broken != answers false, so CHECKRUN_NE fails;
// were it computed as the negation of ==, it would pass and the print would run.
CHECKRUN_CHECK(ne_tests_its_own_operator) {
  CHECKRUN_EQ(net::Broken{1}, net::Broken{1});
  CHECKRUN_NE(net::Broken{1}, net::Broken{2});
  checkrun::print("the broken != went unnoticed\n");
}

// The built-in -1 < 0u is false, because -1 converts to the largest unsigned value. These steps
// compare the mathematical values, so the first holds and the second fails.
CHECKRUN_CHECK(integers_by_value) {
  CHECKRUN_LT(-1, 0u);
  CHECKRUN_GE(-1, 0u, "minus one is below zero");
}

CHECKRUN_CHECK(truth) { CHECKRUN_TRUE(1 + 1 == 3, "arithmetic"); }

// Three steps fail in a row and the print still runs. In the last, 1.0 and 1.5 lie 0.5 apart,
// beyond the tolerance of 0.1.
CHECKRUN_CHECK(steps_that_go_on) {
  CHECKRUN_EXPECT_EQ(1, 2);
  CHECKRUN_EXPECT_TRUE(false);
  CHECKRUN_EXPECT_NEAR(1.0, 1.5, 0.1, 0.0);
  checkrun::print("went on\n");
}

CHECKRUN_CHECK(throw_steps) { CHECKRUN_THROWS_ANY((void)0); }

// The first step is met by the exception type alone; the second has the right type but the text
// "late" instead of "early".
CHECKRUN_CHECK(throw_text) {
  CHECKRUN_THROWS(throw std::runtime_error("late"), std::runtime_error);
  CHECKRUN_THROWS_WITH(throw std::runtime_error("late"), std::runtime_error, "early");
}

CHECKRUN_CHECK(no_throw) {
  CHECKRUN_STATIC(sizeof(int) >= 2);
  CHECKRUN_NO_THROW(throw std::logic_error("thrown"));
}

CHECKRUN_CHECK(debug_forms) {
  // Nests an empty and a filled optional, an enum and a pair, so the debug form must recurse
  // through each kind.
  const std::tuple<std::optional<int>, std::optional<int>, net::Color, std::pair<int, bool>> left{
      std::nullopt, 4, net::Color::green, {1, true}};
  const char* no_text = nullptr;
  const std::variant<int, std::string> held = std::string("held");
  const std::unique_ptr<int> none;
  const std::map<std::string, int> map{{"a", 1}};
  const std::error_code code = std::make_error_code(std::errc::no_such_file_or_directory);
  checkrun::print(checkrun::debug_form(left) + "\n" + checkrun::debug_form(held) + "\n" +
                  checkrun::debug_form(none) + "\n" + checkrun::debug_form(map) + "\n" +
                  checkrun::debug_form(code) + "\n" +
                  checkrun::debug_form(std::chrono::milliseconds(1500)) + "\n" +
                  checkrun::debug_form(nullptr) + " " + checkrun::debug_form(no_text) + "\n");
  // Comes after the print, so the debug forms are already in the output when this comparison
  // fails.
  CHECKRUN_EQ(net::Endpoint{80}, net::Endpoint{443});
}

CHECKRUN_CHECK(values) {
  std::optional<int> nothing;
  // A plain function call rather than a macro, so the source position is passed explicitly.
  checkrun::check_some(nothing, checkrun::here());
}

struct Doubling {
  const char* label;
  int in;
  int out;
};

// Only the last row fails: 2 * 2 is 4, not 5.
const Doubling doublings[] = {{"zero", 0, 0}, {"one", 1, 2}, {"two", 2, 5}};

CHECKRUN_CASES(doubles, doublings, row) { CHECKRUN_EQ(row.in * 2, row.out, row.label); }

// Rows without a label member; the second fails, since 3 * 3 is 9, not 10.
const std::vector<std::pair<int, int>> squares{{2, 4}, {3, 10}};

CHECKRUN_CASES(squares_by_index, squares, row) { CHECKRUN_EQ(row.first * row.first, row.second); }

struct Counter {
  int count = 1;
};

// The body reads the fixture's count as if it were a member of Counter.
CHECKRUN_CHECK_WITH(Counter, fixture) { CHECKRUN_EQ(count, 1); }

// The body is compiled with CheckType as int and as long. The parentheses keep the type list a
// single macro argument.
CHECKRUN_TYPED(typed, (int, long)) { CHECKRUN_EQ(CheckType{2} * 2, CheckType{4}); }
