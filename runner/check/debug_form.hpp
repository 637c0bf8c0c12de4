// Debug forms: how failure messages show values (numbers, texts, lists, and types that say so).
//
// A type of another namespace shows itself by declaring, beside the type,
//   std::string debug_form(const T& value);
// which debug_text finds by argument-dependent lookup. Built in: integers in decimal, floating
// point numbers in their shortest exact text, texts quoted with escapes, and ranges as "[a, b]"
// with each item in its own debug form.
#ifndef RUNNER_CHECK_DEBUG_FORM_HPP
#define RUNNER_CHECK_DEBUG_FORM_HPP

#include <concepts>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

namespace checkrun {

/// A text between double quotes. Inside, `"` and `\` get a backslash; tab, carriage return,
/// line feed and NUL are written \t, \r, \n and \0; every other character that is not
/// printable (is_printable: general category Other or Separator, the space excepted) is written
/// \u{hex} (lower-case digits); bytes that are not part of well-formed UTF-8 are written
/// \xHH (upper-case digits); everything else stands unchanged. Pure.
std::string quoted_text(std::string_view bytes);

/// Decimal digits, with a minus sign when negative.
std::string decimal_text(long long value);
std::string decimal_text(unsigned long long value);

/// The shortest text that reads back as the same value ("0.1", "1e+300"), with ".0" added when it
/// would otherwise read as an integer ("3.0"); "inf", "-inf" and "nan" for the special values.
std::string float_text(float value);
std::string float_text(double value);
std::string float_text(long double value);

namespace detail {

// Found only by argument-dependent lookup: nothing named debug_form is declared in checkrun.
template <class T>
concept HasDebugForm = requires(const T& value) {
  { debug_form(value) } -> std::convertible_to<std::string>;
};

template <class T>
concept CharacterType = std::same_as < std::remove_cv_t<T>,
char > || std::same_as<std::remove_cv_t<T>, wchar_t> ||
    std::same_as<std::remove_cv_t<T>, char8_t> || std::same_as<std::remove_cv_t<T>, char16_t> ||
    std::same_as<std::remove_cv_t<T>, char32_t>;

template <class T>
concept NumberType =
    std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> && !CharacterType<T>;

template <class>
inline constexpr bool NO_DEBUG_FORM = false;

}  // namespace detail

/// The debug form of `value`, as failure messages show it. A type without one is rejected at
/// compile time.
template <class T>
std::string debug_text(const T& value) {
  if constexpr (detail::HasDebugForm<T>) {
    return std::string(debug_form(value));
  } else if constexpr (std::same_as<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<T>) {
    return float_text(value);
  } else if constexpr (detail::NumberType<T>) {
    if constexpr (std::is_signed_v<T>) {
      return decimal_text(static_cast<long long>(value));
    } else {
      return decimal_text(static_cast<unsigned long long>(value));
    }
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return quoted_text(std::string_view(value));
  } else if constexpr (std::ranges::input_range<const T>) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ", ";
      first = false;
      out += debug_text(item);
    }
    out += "]";
    return out;
  } else {
    static_assert(detail::NO_DEBUG_FORM<T>, "declare `std::string debug_form(const T&)` beside T");
    return {};
  }
}

}  // namespace checkrun

#endif
