// Registered checks for the steps of code in any modern C++: throws with a text, throws of any
// kind, compile-time steps, values of expected-like and optional-like types of one's own, the
// steps that let a check go on, and relations whose operators disagree.
#define CHECKRUN_MODULE "modern"
#include <stdexcept>
#include <string>
#include <utility>

#include <checkrun/checkrun.hpp>

namespace {

// A result type of a library of one's own: a value or an error.
template <class T>
class Result {
 public:
  static Result ok(T value) { return Result(std::move(value), {}, true); }
  static Result fail(std::string error) { return Result({}, std::move(error), false); }
  bool has_value() const { return ok_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  const std::string& error() const { return error_; }

 private:
  Result(T value, std::string error, bool ok)
      : value_(std::move(value)), error_(std::move(error)), ok_(ok) {}
  T value_;
  std::string error_;
  bool ok_;
};

// A maybe type of one's own: a value or nothing.
struct Maybe {
  bool present = false;
  int held = 0;
  bool has_value() const { return present; }
  int value() const { return held; }
};

// Operators that disagree: != says no two values differ.
struct Stubborn {
  int v;
  bool operator==(const Stubborn& o) const { return v == o.v; }
  bool operator!=(const Stubborn&) const { return false; }
};

}  // namespace

CHECKRUN_CHECK(steps_that_hold) {
  CHECKRUN_THROWS_WITH(throw std::runtime_error("disk full"), std::runtime_error, "disk full");
  CHECKRUN_THROWS_ANY(throw 42);
  CHECKRUN_STATIC(sizeof(int) >= 2);
  CHECKRUN_EQ(checkrun::check_value(Result<int>::ok(7)), 7);
  CHECKRUN_EQ(checkrun::check_some(Maybe{true, 8}), 8);
  CHECKRUN_EXPECT_EQ(1 + 1, 2);
  CHECKRUN_EXPECT_NEAR(1.0, 1.0, 0.0, 0.0);
}

CHECKRUN_CHECK(throws_with_another_text) {
  CHECKRUN_THROWS_WITH(throw std::runtime_error("disk full"), std::runtime_error, "disk empty");
}

CHECKRUN_CHECK(throws_any_nothing) { CHECKRUN_THROWS_ANY((void)0); }

CHECKRUN_CHECK(value_of_a_failed_result) {
  (void)checkrun::check_value(Result<int>::fail("no route"));
}

CHECKRUN_CHECK(some_of_an_empty_maybe) { (void)checkrun::check_some(Maybe{}); }

CHECKRUN_CHECK(goes_on_after_two_failures) {
  CHECKRUN_EXPECT_EQ(2 + 2, 5);
  CHECKRUN_EXPECT_TRUE(std::string("abc").empty());
  checkrun::print("went on\n");
}

CHECKRUN_CHECK(ne_uses_its_own_operator) { CHECKRUN_NE(Stubborn{1}, Stubborn{2}); }

struct Port {
  const char* label;
  int number;
};

const Port ports[] = {{"http", 80}, {"https", 443}, {"odd", 7}};

CHECKRUN_CASES(well_known_ports, ports, row) { CHECKRUN_LT(row.number, 1024, row.label); }

const int evens[] = {2, 4, 5};

CHECKRUN_CASES(evens_by_index, evens, row) { CHECKRUN_EQ(row % 2, 0); }

CHECKRUN_CHECK(ignored_plainly, checkrun::ignored) { CHECKRUN_TRUE(false); }

CHECKRUN_CHECK(ignored_with_reason, checkrun::ignored("needs a disk")) { CHECKRUN_TRUE(false); }
