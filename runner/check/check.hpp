// The check facility: the steps a check is written with, each failing with a failure text.
//
// Every step takes the source position it reports explicitly. When a step does not hold, it
// writes the failure text (runner/report/failure.hpp) and stops the check by throwing
// CheckFailure, which a check's own `catch (const std::exception&)` does not catch.
#ifndef RUNNER_CHECK_CHECK_HPP
#define RUNNER_CHECK_CHECK_HPP

#include <expected>
#include <optional>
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

}  // namespace checkrun

#endif
