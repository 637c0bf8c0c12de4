// The engine of debug forms: how failure messages show values.
#ifndef CHECKRUN_DETAIL_DEBUG_FORM_HPP
#define CHECKRUN_DETAIL_DEBUG_FORM_HPP

#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "checkrun/debug_formatter.hpp"
#include "checkrun/detail/position.hpp"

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

/// The name of T as the compiler spells it ("net::Endpoint").
template <class T>
CHECKRUN_DETAIL_CONSTEVAL std::string_view type_name() {
  const std::string_view signature = __PRETTY_FUNCTION__;
  const std::size_t start = signature.find("T = ") + 4;
  std::size_t end = signature.find(';', start);
  if (end == std::string_view::npos) end = signature.rfind(']');
  return signature.substr(start, end - start);
}

template <class T>
using remove_cvref_t = std::remove_cv_t<std::remove_reference_t<T>>;

namespace lookup {

// Hides every debug_form of the enclosing namespaces from the lookup below, so that only the
// functions declared beside the value's type (found through its namespace) take part.
void debug_form() = delete;

template <class T, class = void>
struct HasDebugForm : std::false_type {};
template <class T>
struct HasDebugForm<T, std::enable_if_t<std::is_convertible_v<
                           decltype(debug_form(std::declval<const T&>())), std::string>>>
    : std::true_type {};

template <class T>
std::string own_debug_form(const T& value) {
  return std::string(debug_form(value));
}

}  // namespace lookup

namespace range_lookup {

using std::begin;
using std::end;

// Whether a const T can be walked with begin and end, found as a range-for finds them.
template <class T, class = void>
struct IsRange : std::false_type {};
template <class T>
struct IsRange<T, std::void_t<decltype(begin(std::declval<const T&>())),
                              decltype(end(std::declval<const T&>()))>> : std::true_type {};

}  // namespace range_lookup

template <class T>
inline constexpr bool IS_CHARACTER = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
#ifdef __cpp_char8_t
                                     std::is_same_v<T, char8_t> ||
#endif
                                     std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

/// An integer that is a number: neither a truth value nor a character.
template <class T>
inline constexpr bool IS_NUMBER =
    std::is_integral_v<T> && !std::is_same_v<std::remove_cv_t<T>, bool> &&
    !IS_CHARACTER<std::remove_cv_t<T>>;

template <class T, class = void>
struct HasFormatter : std::false_type {};
template <class T>
struct HasFormatter<
    T, std::enable_if_t<std::is_convertible_v<
           decltype(debug_formatter<T>::format(std::declval<const T&>())), std::string>>>
    : std::true_type {};

template <class T>
inline constexpr bool IS_STD_OPTIONAL = false;
template <class T>
inline constexpr bool IS_STD_OPTIONAL<std::optional<T>> = true;

template <class T>
inline constexpr bool IS_STD_VARIANT = false;
template <class... Ts>
inline constexpr bool IS_STD_VARIANT<std::variant<Ts...>> = true;

template <class T>
inline constexpr bool IS_DURATION = false;
template <class Rep, class Period>
inline constexpr bool IS_DURATION<std::chrono::duration<Rep, Period>> = true;

template <class T>
inline constexpr bool IS_SMART_POINTER = false;
template <class T, class D>
inline constexpr bool IS_SMART_POINTER<std::unique_ptr<T, D>> = true;
template <class T>
inline constexpr bool IS_SMART_POINTER<std::shared_ptr<T>> = true;

template <class T, class = void>
struct IsTupleLike : std::false_type {};
template <class T>
struct IsTupleLike<T, std::void_t<decltype(std::tuple_size<T>::value)>> : std::true_type {};

/// "nullptr" for a null address, else the address in hexadecimal ("0x7ffd5a1c").
std::string address_text(const void* address);

/// "generic:2 (No such file or directory)": the category's name, the value and the message.
std::string error_code_text(const std::error_code& code);

/// A duration's count and unit: "1500ms", "3s", "2min"; a unit without a name shows its ratio
/// of a second, "5[1/3]s".
std::string duration_text(std::string count, std::intmax_t num, std::intmax_t den);

template <class T>
std::string debug_text(const T& value);

// "(a, b, c)" of the elements of a tuple-like value.
template <class T, std::size_t... I>
std::string tuple_text(const T& value, std::index_sequence<I...>) {
  std::string out = "(";
  ((out += (I == 0 ? "" : ", "), out += debug_text(std::get<I>(value))), ...);
  out += ")";
  return out;
}

/// The debug form of `value`: its debug_formatter when specialised, else the type's own
/// debug_form when it declares one, else the built-in forms: booleans, numbers, texts, null
/// ("nullptr") and other addresses of raw and smart pointers, "Some(x)" and "None" for an
/// optional, the held value of a variant, ranges as "[a, b]" (maps too, as pairs), pairs and
/// tuples as "(a, b)", error codes, durations ("1500ms"), enums as the type's name and the
/// underlying value ("net::Color(2)"); any other type shows as its name between angle brackets
/// ("<net::Endpoint>").
template <class T>
std::string debug_text(const T& value) {
  if constexpr (HasFormatter<T>::value) {
    return std::string(debug_formatter<T>::format(value));
  } else if constexpr (lookup::HasDebugForm<T>::value) {
    return lookup::own_debug_form(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<T>) {
    return float_text(value);
  } else if constexpr (IS_NUMBER<T>) {
    if constexpr (std::is_signed_v<T>) {
      return decimal_text(static_cast<long long>(value));
    } else {
      return decimal_text(static_cast<unsigned long long>(value));
    }
  } else if constexpr (std::is_null_pointer_v<T>) {
    return "nullptr";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return "nullptr";  // a null C string is no text
    }
    return quoted_text(std::string_view(value));
  } else if constexpr (std::is_pointer_v<T>) {
    return address_text(static_cast<const void*>(value));
  } else if constexpr (IS_SMART_POINTER<T>) {
    return address_text(static_cast<const void*>(value.get()));
  } else if constexpr (IS_STD_OPTIONAL<T>) {
    if (!value.has_value()) return "None";
    return "Some(" + debug_text(*value) + ")";
  } else if constexpr (IS_STD_VARIANT<T>) {
    if (value.valueless_by_exception()) return "<valueless variant>";
    return std::visit([](const auto& held) { return debug_text(held); }, value);
  } else if constexpr (std::is_same_v<T, std::error_code>) {
    return error_code_text(value);
  } else if constexpr (IS_DURATION<T>) {
    return duration_text(debug_text(value.count()), T::period::num, T::period::den);
  } else if constexpr (std::is_enum_v<T>) {
    using Underlying = std::underlying_type_t<T>;
    std::string out(type_name<T>());
    if constexpr (std::is_signed_v<Underlying>) {
      out += "(" + decimal_text(static_cast<long long>(value)) + ")";
    } else {
      out += "(" + decimal_text(static_cast<unsigned long long>(value)) + ")";
    }
    return out;
  } else if constexpr (range_lookup::IsRange<T>::value) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ", ";
      first = false;
      out += debug_text(item);
    }
    out += "]";
    return out;
  } else if constexpr (IsTupleLike<T>::value) {
    return tuple_text(value, std::make_index_sequence<std::tuple_size_v<T>>{});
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
