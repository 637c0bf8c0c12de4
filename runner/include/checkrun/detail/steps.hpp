// What the check steps are built from: the stop of a failed check, the standard messages, the
// comparisons and the step objects the step macros make.
#ifndef CHECKRUN_DETAIL_STEPS_HPP
#define CHECKRUN_DETAIL_STEPS_HPP

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "checkrun/detail/debug_form.hpp"
#include "checkrun/source_pos.hpp"

namespace checkrun::detail {

/// Thrown to stop a check after its failure text has been written. Deliberately not derived
/// from std::exception, so a check's own `catch (const std::exception&)` does not swallow it.
struct CheckFailure {};

/// The message a step was given, if any.
using StepMessage = std::optional<std::string_view>;

/// The fixed message of a failed optional-value extraction.
inline constexpr std::string_view ABSENT_VALUE_TEXT =
    "took the value of an optional that holds no value";

/// Writes the failure text of `message` at `pos` (into the thread's capture target, or to
/// standard error when there is none) and stops the check by throwing CheckFailure.
[[noreturn]] void fail_check(const SourcePos& pos, std::string_view message);

/// Writes the failure text of `message` at `pos` as fail_check does, and notes the failure
/// against the check the calling thread belongs to, which goes on and fails when it ends.
void note_failure(const SourcePos& pos, std::string_view message);

/// What a failed step does: stop the check, or note the failure and let the check go on.
enum class OnFailure { Stop, GoOn };

/// The calling thread tears a fixture down (runs its destructor) from enter_tear_down to
/// leave_tear_down; in_tear_down tells whether it does.
void enter_tear_down() noexcept;
void leave_tear_down() noexcept;
bool in_tear_down() noexcept;

/// fail_check or note_failure, as `on_failure` says; in a fixture's tear-down, where nothing may
/// throw, always note_failure.
inline void fail_step(const SourcePos& pos, std::string_view message, OnFailure on_failure) {
  if (on_failure == OnFailure::Stop && !in_tear_down()) fail_check(pos, message);
  note_failure(pos, message);
}

/// "assertion `left {op} right` failed\n  left: {left}\n right: {right}", with ": {extra}"
/// after "failed" when an extra message is given. `left` and `right` are debug forms.
std::string comparison_message(std::string_view op, std::string_view left, std::string_view right,
                               StepMessage extra = std::nullopt);

/// "took the value of a result that holds an error: {error}", `error` being a debug form.
std::string result_extraction_message(std::string_view error);

/// Passes when `condition` holds; otherwise fails with "assertion failed: {condition_text}",
/// followed by ": {message}" when one is given.
void check_true(bool condition, std::string_view condition_text, const SourcePos& pos,
                StepMessage message, OnFailure on_failure = OnFailure::Stop);

/// Whether `left` and `right` differ by at most the larger of `abs_tol` and `rel_tol` times the
/// larger magnitude of the two. Equal values (infinities too) are near; NaN is near nothing.
bool values_near(double left, double right, double abs_tol, double rel_tol);

/// Passes when values_near holds; otherwise fails with "assertion `left near right` failed:
/// difference {d} exceeds tolerance {t}" (the message, when given, before "difference") and
/// the two values.
void check_near(double left, double right, double abs_tol, double rel_tol, const SourcePos& pos,
                StepMessage message, OnFailure on_failure = OnFailure::Stop);

// Integers compared by value whatever their types: -1 is less than 0u. A negative value is
// settled by its sign; the others compare as one unsigned type.
template <class A, class B>
constexpr bool integers_equal(A left, B right) {
  using U = std::common_type_t<std::make_unsigned_t<A>, std::make_unsigned_t<B>>;
  if constexpr (std::is_signed_v<A> && !std::is_signed_v<B>) {
    if (left < 0) return false;
  } else if constexpr (!std::is_signed_v<A> && std::is_signed_v<B>) {
    if (right < 0) return false;
  } else if constexpr (std::is_signed_v<A>) {
    return left == right;
  }
  return static_cast<U>(left) == static_cast<U>(right);
}

template <class A, class B>
constexpr bool integers_less(A left, B right) {
  using U = std::common_type_t<std::make_unsigned_t<A>, std::make_unsigned_t<B>>;
  if constexpr (std::is_signed_v<A> && !std::is_signed_v<B>) {
    if (left < 0) return true;
  } else if constexpr (!std::is_signed_v<A> && std::is_signed_v<B>) {
    if (right < 0) return false;
  } else if constexpr (std::is_signed_v<A>) {
    return left < right;
  }
  return static_cast<U>(left) < static_cast<U>(right);
}

// The relations of the comparison steps. Integers compare by value whatever their types
// (`integers`); everything else with the relation's own operator (`values`): `!=` is never
// `!(==)`, nor `<=` `!(>)`, so that a step tests the very operator it names.
struct Equal {
  static constexpr std::string_view OP = "==";
  template <class A, class B>
  static bool integers(A left, B right) {
    return integers_equal(left, right);
  }
  template <class A, class B>
  static bool values(const A& left, const B& right) {
    return left == right;
  }
};

struct NotEqual {
  static constexpr std::string_view OP = "!=";
  template <class A, class B>
  static bool integers(A left, B right) {
    return !integers_equal(left, right);
  }
  template <class A, class B>
  static bool values(const A& left, const B& right) {
    return left != right;
  }
};

struct Less {
  static constexpr std::string_view OP = "<";
  template <class A, class B>
  static bool integers(A left, B right) {
    return integers_less(left, right);
  }
  template <class A, class B>
  static bool values(const A& left, const B& right) {
    return left < right;
  }
};

struct LessEqual {
  static constexpr std::string_view OP = "<=";
  template <class A, class B>
  static bool integers(A left, B right) {
    return !integers_less(right, left);
  }
  template <class A, class B>
  static bool values(const A& left, const B& right) {
    return left <= right;
  }
};

struct Greater {
  static constexpr std::string_view OP = ">";
  template <class A, class B>
  static bool integers(A left, B right) {
    return integers_less(right, left);
  }
  template <class A, class B>
  static bool values(const A& left, const B& right) {
    return left > right;
  }
};

struct GreaterEqual {
  static constexpr std::string_view OP = ">=";
  template <class A, class B>
  static bool integers(A left, B right) {
    return !integers_less(left, right);
  }
  template <class A, class B>
  static bool values(const A& left, const B& right) {
    return left >= right;
  }
};

/// Passes when `left Relation right` holds; otherwise fails with the comparison message.
template <class Relation, class A, class B>
void check_relation(const A& left, const B& right, const SourcePos& pos, StepMessage message,
                    OnFailure on_failure = OnFailure::Stop) {
  bool holds = false;
  if constexpr (IS_NUMBER<A> && IS_NUMBER<B>) {
    holds = Relation::integers(left, right);
  } else {
    holds = Relation::values(left, right);
  }
  if (!holds) {
    fail_step(pos, comparison_message(Relation::OP, debug_text(left), debug_text(right), message),
              on_failure);
  }
}

/// A comparison step at its position: CHECKRUN_EQ(a, b) is Comparison<Equal, Stop>{here}(a, b).
template <class Relation, OnFailure ON_FAILURE>
struct Comparison {
  SourcePos pos;

  template <class A, class B>
  void operator()(const A& left, const B& right) const {
    check_relation<Relation>(left, right, pos, std::nullopt, ON_FAILURE);
  }
  template <class A, class B>
  void operator()(const A& left, const B& right, std::string_view message) const {
    check_relation<Relation>(left, right, pos, message, ON_FAILURE);
  }
};

/// The closeness step at its position: CHECKRUN_NEAR(a, b, abs_tol, rel_tol).
template <OnFailure ON_FAILURE>
struct Nearness {
  SourcePos pos;

  void operator()(double left, double right, double abs_tol, double rel_tol) const {
    check_near(left, right, abs_tol, rel_tol, pos, std::nullopt, ON_FAILURE);
  }
  void operator()(double left, double right, double abs_tol, double rel_tol,
                  std::string_view message) const {
    check_near(left, right, abs_tol, rel_tol, pos, message, ON_FAILURE);
  }
};

/// The truth step at its position: CHECKRUN_TRUE(condition).
template <OnFailure ON_FAILURE>
struct Truth {
  SourcePos pos;

  void operator()(bool condition, std::string_view condition_text, StepMessage message) const {
    check_true(condition, condition_text, pos, message, ON_FAILURE);
  }
};

/// A type that may hold a value: has_value() and value().
template <class R, class = void>
struct MayHoldValue : std::false_type {};
template <class R>
struct MayHoldValue<
    R, std::enable_if_t<
           std::is_convertible_v<decltype(std::declval<remove_cvref_t<R>&>().has_value()), bool>,
           std::void_t<decltype(std::declval<remove_cvref_t<R>&>().value())>>> : std::true_type {};

template <class R, class = void>
struct HasError : std::false_type {};
template <class R>
struct HasError<R, std::void_t<decltype(std::declval<remove_cvref_t<R>&>().error())>>
    : std::true_type {};

/// A type that holds a value or an error, as std::expected: has_value(), value() and error().
template <class R>
inline constexpr bool IS_EXPECTED_LIKE = MayHoldValue<R>::value&& HasError<R>::value;

/// A type that holds a value or nothing, as std::optional: has_value() and value(), no error().
template <class R>
inline constexpr bool IS_OPTIONAL_LIKE = MayHoldValue<R>::value && !HasError<R>::value;

/// What check_value and check_some give for an argument of type R&&: a reference into an
/// lvalue, the value itself (moved out) from an rvalue, nothing when value() gives nothing.
template <class R>
using TakenValue = std::conditional_t<
    std::is_void_v<decltype(std::declval<remove_cvref_t<R>&>().value())>, void,
    std::conditional_t<std::is_lvalue_reference_v<R>,
                       decltype(std::declval<remove_cvref_t<R>&>().value()),
                       remove_cvref_t<decltype(std::declval<remove_cvref_t<R>&>().value())>>>;

template <class R>
TakenValue<R> take_value(R&& result, const SourcePos& pos) {
  if (!result.has_value()) fail_check(pos, result_extraction_message(debug_text(result.error())));
  if constexpr (!std::is_void_v<TakenValue<R>>) return std::forward<R>(result).value();
}

template <class R>
TakenValue<R> take_some(R&& value, const SourcePos& pos) {
  if (!value.has_value()) fail_check(pos, ABSENT_VALUE_TEXT);
  if constexpr (!std::is_void_v<TakenValue<R>>) return std::forward<R>(value).value();
}

// The failures of CHECKRUN_THROWS and CHECKRUN_NO_THROW; fail_threw_other and fail_threw are
// called inside the catch block of the exception that was not wanted. A message, when given,
// follows the text after ": ". Each stops the check as fail_step does (so returns only in a
// fixture's tear-down).
void fail_threw_nothing(std::string_view statement, std::string_view type, const SourcePos& pos,
                        StepMessage message = std::nullopt);
void fail_threw_other(std::string_view statement, std::string_view type, const SourcePos& pos,
                      StepMessage message = std::nullopt);
void fail_threw(std::string_view statement, const SourcePos& pos,
                StepMessage message = std::nullopt);

// The failures of CHECKRUN_THROWS_ANY and CHECKRUN_THROWS_WITH: "expected `statement` to
// throw, but it threw nothing", and "expected `statement` to throw `Type` whose what() is
// "text", but its what() is "actual"" (both texts in their debug forms).
void fail_threw_nothing_at_all(std::string_view statement, const SourcePos& pos,
                               StepMessage message = std::nullopt);
void fail_threw_other_text(std::string_view statement, std::string_view type,
                           std::string_view expected, std::string_view actual, const SourcePos& pos,
                           StepMessage message = std::nullopt);

}  // namespace checkrun::detail

#endif
