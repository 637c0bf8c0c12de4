// How a type shows in failure messages when its namespace is not yours to add to.
#ifndef CHECKRUN_DEBUG_FORMATTER_HPP
#define CHECKRUN_DEBUG_FORMATTER_HPP

namespace checkrun {

/// The debug form of T, for a type whose namespace is not yours to add to (a standard or a
/// third-party type): specialise it with `static std::string format(const T&)`. It comes before
/// a debug_form declared beside T and before every built-in form.
///
///   template <>
///   struct checkrun::debug_formatter<vendor::Color> {
///     static std::string format(const vendor::Color& c) { return vendor::name_of(c); }
///   };
template <class T>
struct debug_formatter {};

}  // namespace checkrun

#endif
