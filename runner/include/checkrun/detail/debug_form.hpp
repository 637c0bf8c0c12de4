// The engine of debug forms: how failure messages show values.
#ifndef CHECKRUN_DETAIL_DEBUG_FORM_HPP
#define CHECKRUN_DETAIL_DEBUG_FORM_HPP

#include <concepts>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

namespace checkrun::detail {

/// A text between double quotes. Inside, `"` and `\` get a backslash; tab, carriage return,
/// line feed and NUL are written \t, \r, \n and \0; every other character that is not
/// printable (general category Other or Separator, the space excepted) is written \u{hex}
/// (lower-case digits); bytes that are not part of well-formed UTF-8 are written \xHH
/// (upper-case digits); everything else stands unchanged. Pure.
std::string quoted_text(std::string_view bytes);

/// Decimal digits, with a minus sign when negative.
std::string decimal_text(long long value);
std::string decimal_text(unsigned long long value);

/// The shortest text that reads back as the same value ("0.1", "1e+300"), with ".0" added when it
/// would otherwise read as an integer ("3.0"); "inf", "-inf" and "nan" for the special values.
std::string float_text(float value);
std::string float_text(double value);
std::string float_text(long double value);

/// The name of T as the compiler spells it ("net::Endpoint"), at compile time.
template <class T>
consteval std::string_view type_name() {
  const std::string_view signature = __PRETTY_FUNCTION__;
  const std::size_t start = signature.find("T = ") + 4;
  std::size_t end = signature.find(';', start);
  if (end == std::string_view::npos) end = signature.rfind(']');
  return signature.substr(start, end - start);
}

namespace lookup {

// Hides every debug_form of the enclosing namespaces from the lookup below, so that only the
// functions declared beside the value's type (found through its namespace) take part.
void debug_form() = delete;

template <class T>
concept HasDebugForm = requires(const T& value) {
  { debug_form(value) } -> std::convertible_to<std::string>;
};

template <class T>
std::string own_debug_form(const T& value) {
  return std::string(debug_form(value));
}

}  // namespace lookup

template <class T>
concept CharacterType = std::same_as < std::remove_cv_t<T>,
char > || std::same_as<std::remove_cv_t<T>, wchar_t> ||
    std::same_as<std::remove_cv_t<T>, char8_t> || std::same_as<std::remove_cv_t<T>, char16_t> ||
    std::same_as<std::remove_cv_t<T>, char32_t>;

template <class T>
concept NumberType =
    std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> && !CharacterType<T>;

/// The debug form of `value`: the type's own debug_form when it declares one, else booleans,
/// numbers, texts and ranges in their built-in forms, else the type's name between angle
/// brackets ("<net::Endpoint>").
template <class T>
std::string debug_text(const T& value) {
  if constexpr (lookup::HasDebugForm<T>) {
    return lookup::own_debug_form(value);
  } else if constexpr (std::same_as<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<T>) {
    return float_text(value);
  } else if constexpr (NumberType<T>) {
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
    std::string out = "<";
    out += type_name<T>();
    out += ">";
    return out;
  }
}

/// The type of checkrun::debug_form: an object, not a function, so that it never takes part in
/// the lookup of a type's own debug_form.
struct DebugFormFn {
  template <class T>
  std::string operator()(const T& value) const {
    return debug_text(value);
  }
};

}  // namespace checkrun::detail

#endif
