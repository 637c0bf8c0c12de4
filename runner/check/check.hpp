// The check facility: the steps a check is written with, each failing with a failure text.
//
// A step reports either the source position it is given explicitly (`check_eq(a, b, pos)`) or
// the position it is written at (`check_eq(a, b)`, and the CHECKRUN_* macros at the end). When a
// step does not hold, it writes the failure text (runner/check/failure.hpp) and stops the check
// by throwing CheckFailure, which a check's own `catch (const std::exception&)` does not catch.
#ifndef RUNNER_CHECK_CHECK_HPP
#define RUNNER_CHECK_CHECK_HPP

#include <expected>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runner/check/debug_form.hpp"
#include "runner/check/failure.hpp"

namespace checkrun {

/// "assertion `left {op} right` failed\n  left: {left}\n right: {right}", with ": {extra}"
/// after "failed" when an extra message is given. `left` and `right` are debug forms.
std::string comparison_message(std::string_view op, std::string_view left, std::string_view right,
                               std::optional<std::string_view> extra = std::nullopt);

/// "took the value of a result that holds an error: {error}", `error` being a debug form.
std::string result_extraction_message(std::string_view error);

/// Passes when `condition` holds; otherwise fails with "assertion failed: {condition_text}".
void check_true(bool condition, std::string_view condition_text, const SourcePos& pos);

namespace detail {

template <class A, class B>
bool values_equal(const A& left, const B& right) {
  if constexpr (NumberType<A> && NumberType<B>) {
    return std::cmp_equal(left, right);
  } else {
    return left == right;
  }
}

}  // namespace detail

/// Passes when `left == right` (integers compared by value, whatever their types); otherwise
/// fails with the equality message, `left` being the value obtained, `right` the one expected.
template <class A, class B>
void check_eq(const A& left, const B& right, const SourcePos& pos) {
  if (!detail::values_equal(left, right)) {
    fail_check(pos, comparison_message("==", debug_text(left), debug_text(right)));
  }
}

/// As check_eq, with an extra message after "failed: ".
template <class A, class B>
void check_eq(const A& left, const B& right, const SourcePos& pos, std::string_view message) {
  if (!detail::values_equal(left, right)) {
    fail_check(pos, comparison_message("==", debug_text(left), debug_text(right), message));
  }
}

/// The value of a result; a result holding an error fails with the result-extraction message
/// and the error's debug form.
template <class T, class E>
T check_value(std::expected<T, E> result, const SourcePos& pos) {
  if (!result.has_value()) fail_check(pos, result_extraction_message(debug_text(result.error())));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

/// The value of an optional; an empty one fails with the absent-value text.
template <class T>
T check_some(std::optional<T> value, const SourcePos& pos) {
  if (!value.has_value()) fail_check(pos, ABSENT_VALUE_TEXT);
  return std::move(*value);
}

// Steps that take their position from where they are written. The last parameter defaults to
// the caller's position (see CallSite); the macros below also take it from where they stand.

/// check_true at the caller's position.
inline void check_true(bool condition, std::string_view condition_text,
                       CallSite site = std::source_location::current()) {
  check_true(condition, condition_text, site.pos);
}

/// check_eq at the caller's position.
template <class A, class B>
void check_eq(const A& left, const B& right, CallSite site = std::source_location::current()) {
  check_eq(left, right, site.pos);
}

/// check_value at the caller's position.
template <class T, class E>
T check_value(std::expected<T, E> result, CallSite site = std::source_location::current()) {
  return check_value(std::move(result), site.pos);
}

/// check_some at the caller's position.
template <class T>
T check_some(std::optional<T> value, CallSite site = std::source_location::current()) {
  return check_some(std::move(value), site.pos);
}

namespace detail {

// Integers compare by value whatever their types (`integers`); everything else with its own
// operators (`values`).
struct Less {
  static constexpr std::string_view OP = "<";
  static constexpr auto integers = [](auto left, auto right) { return std::cmp_less(left, right); };
  static constexpr auto values = [](const auto& left, const auto& right) { return left < right; };
};

struct LessEqual {
  static constexpr std::string_view OP = "<=";
  static constexpr auto integers = [](auto left, auto right) {
    return std::cmp_less_equal(left, right);
  };
  static constexpr auto values = [](const auto& left, const auto& right) { return left <= right; };
};

struct Greater {
  static constexpr std::string_view OP = ">";
  static constexpr auto integers = [](auto left, auto right) {
    return std::cmp_greater(left, right);
  };
  static constexpr auto values = [](const auto& left, const auto& right) { return left > right; };
};

struct GreaterEqual {
  static constexpr std::string_view OP = ">=";
  static constexpr auto integers = [](auto left, auto right) {
    return std::cmp_greater_equal(left, right);
  };
  static constexpr auto values = [](const auto& left, const auto& right) { return left >= right; };
};

template <class Relation, class A, class B>
void check_relation(const A& left, const B& right, const SourcePos& pos) {
  bool holds = false;
  if constexpr (NumberType<A> && NumberType<B>) {
    holds = Relation::integers(left, right);
  } else {
    holds = Relation::values(left, right);
  }
  if (!holds) {
    fail_check(pos, comparison_message(Relation::OP, debug_text(left), debug_text(right)));
  }
}

}  // namespace detail

/// Passes when `left != right`; otherwise fails with "assertion `left != right` failed" and the
/// two values.
template <class A, class B>
void check_ne(const A& left, const B& right, CallSite site = std::source_location::current()) {
  if (detail::values_equal(left, right)) {
    fail_check(site.pos, comparison_message("!=", debug_text(left), debug_text(right)));
  }
}

/// Passes when `left < right`; otherwise fails as check_ne does, with "<".
template <class A, class B>
void check_lt(const A& left, const B& right, CallSite site = std::source_location::current()) {
  detail::check_relation<detail::Less>(left, right, site.pos);
}

/// Passes when `left <= right`; otherwise fails as check_ne does, with "<=".
template <class A, class B>
void check_le(const A& left, const B& right, CallSite site = std::source_location::current()) {
  detail::check_relation<detail::LessEqual>(left, right, site.pos);
}

/// Passes when `left > right`; otherwise fails as check_ne does, with ">".
template <class A, class B>
void check_gt(const A& left, const B& right, CallSite site = std::source_location::current()) {
  detail::check_relation<detail::Greater>(left, right, site.pos);
}

/// Passes when `left >= right`; otherwise fails as check_ne does, with ">=".
template <class A, class B>
void check_ge(const A& left, const B& right, CallSite site = std::source_location::current()) {
  detail::check_relation<detail::GreaterEqual>(left, right, site.pos);
}

/// Whether `left` and `right` differ by at most the larger of `abs_tol` and `rel_tol` times the
/// larger magnitude of the two. Equal values (infinities too) are near; NaN is near nothing.
bool values_near(double left, double right, double abs_tol, double rel_tol);

/// Passes when values_near holds; otherwise fails with "assertion `left near right` failed:
/// difference {d} exceeds tolerance {t}" and the two values.
void check_near(double left, double right, double abs_tol, double rel_tol,
                CallSite site = std::source_location::current());

namespace detail {

// The failures of CHECKRUN_THROWS and CHECKRUN_NO_THROW; fail_threw_other and fail_threw are
// called inside the catch block of the exception that was not wanted.
[[noreturn]] void fail_threw_nothing(std::string_view statement, std::string_view type,
                                     const SourcePos& pos);
[[noreturn]] void fail_threw_other(std::string_view statement, std::string_view type,
                                   const SourcePos& pos);
[[noreturn]] void fail_threw(std::string_view statement, const SourcePos& pos);

}  // namespace detail

}  // namespace checkrun

// The macros take their arguments as written, commas inside braces included
// (`CHECKRUN_EQ(v, std::vector<int>{1, 2})`), and pass them on to the step functions.

/// Passes when the expression is true; otherwise fails with "assertion failed: " and the
/// expression as written.
#define CHECKRUN_TRUE(...) \
  ::checkrun::check_true(static_cast<bool>(__VA_ARGS__), #__VA_ARGS__, ::checkrun::CallSite())

/// Comparisons of two values, CHECKRUN_EQ(a, b): on failure "assertion `left OP right` failed"
/// and the two values in their debug forms, `a` as left, `b` as right.
#define CHECKRUN_EQ(...) ::checkrun::check_eq(__VA_ARGS__, ::checkrun::CallSite())
#define CHECKRUN_NE(...) ::checkrun::check_ne(__VA_ARGS__, ::checkrun::CallSite())
#define CHECKRUN_LT(...) ::checkrun::check_lt(__VA_ARGS__, ::checkrun::CallSite())
#define CHECKRUN_LE(...) ::checkrun::check_le(__VA_ARGS__, ::checkrun::CallSite())
#define CHECKRUN_GT(...) ::checkrun::check_gt(__VA_ARGS__, ::checkrun::CallSite())
#define CHECKRUN_GE(...) ::checkrun::check_ge(__VA_ARGS__, ::checkrun::CallSite())

/// Floating point closeness, CHECKRUN_NEAR(a, b, abs_tol, rel_tol): see checkrun::check_near.
#define CHECKRUN_NEAR(...) ::checkrun::check_near(__VA_ARGS__, ::checkrun::CallSite())

/// Passes when `statement` throws an `ExceptionType` (or a type derived from it). Otherwise fails
/// with "expected `statement` to throw `ExceptionType`, but it threw nothing", or "... but it
/// threw `T`: what()" naming what it threw instead. A statement holding a comma outside
/// parentheses goes between parentheses: CHECKRUN_THROWS((f(std::pair<int, int>{1, 2})), E).
#define CHECKRUN_THROWS(statement, ExceptionType)                         \
  do {                                                                    \
    bool checkrun_threw_ = false;                                         \
    try {                                                                 \
      statement;                                                          \
    } catch (const ::checkrun::CheckFailure&) {                           \
      throw;                                                              \
    } catch (const ExceptionType&) {                                      \
      checkrun_threw_ = true;                                             \
    } catch (...) {                                                       \
      ::checkrun::detail::fail_threw_other(#statement, #ExceptionType,    \
                                           ::checkrun::CallSite().pos);   \
    }                                                                     \
    if (!checkrun_threw_)                                                 \
      ::checkrun::detail::fail_threw_nothing(#statement, #ExceptionType,  \
                                             ::checkrun::CallSite().pos); \
  } while (false)

/// Passes when the statement throws nothing; otherwise fails with "expected `statement` not to
/// throw, but it threw `T`: what()".
#define CHECKRUN_NO_THROW(...)                                                  \
  do {                                                                          \
    try {                                                                       \
      __VA_ARGS__;                                                              \
    } catch (const ::checkrun::CheckFailure&) {                                 \
      throw;                                                                    \
    } catch (...) {                                                             \
      ::checkrun::detail::fail_threw(#__VA_ARGS__, ::checkrun::CallSite().pos); \
    }                                                                           \
  } while (false)

#endif
