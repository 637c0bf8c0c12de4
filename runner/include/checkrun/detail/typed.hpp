// What CHECKRUN_TYPED is built from: the types of a parenthesized list as the rows of a table
// check, each row named by its type's spelling in the macro.
#ifndef CHECKRUN_DETAIL_TYPED_HPP
#define CHECKRUN_DETAIL_TYPED_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "checkrun/check_option.hpp"
#include "checkrun/detail/macros.hpp"
#include "checkrun/detail/registration.hpp"

namespace checkrun::detail {

/// The spellings of a parenthesized list of types as the preprocessor makes a text of it,
/// "(int, std::map<int, long>)": the list is cut at its commas outside brackets of any kind.
class TypeSpellings {
 public:
  constexpr explicit TypeSpellings(std::string_view list) : list_(inner(list)) {}

  /// How many types the list names.
  constexpr std::size_t count() const {
    std::size_t types = 1;
    for (std::size_t cut = next_cut(0); cut != std::string_view::npos; cut = next_cut(cut + 1))
      ++types;
    return types;
  }

  /// The spelling of the type at `index`, without the spaces around it.
  constexpr std::string_view at(std::size_t index) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = next_cut(start) + 1;
    const std::size_t end = next_cut(start);
    return trimmed(list_.substr(start, end == std::string_view::npos ? end : end - start));
  }

 private:
  static constexpr std::string_view inner(std::string_view list) {
    if (list.size() >= 2 && list.front() == '(' && list.back() == ')')
      return list.substr(1, list.size() - 2);
    return list;
  }
  static constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }
  /// The first comma outside brackets from `from` on (the list's text is cut only at commas
  /// between types, so a cut never starts inside brackets), else npos.
  constexpr std::size_t next_cut(std::size_t from) const {
    int depth = 0;
    for (std::size_t i = from; i < list_.size(); ++i) {
      const char c = list_[i];
      if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
      if (c == '>' || c == ')' || c == ']' || c == '}') --depth;
      if (c == ',' && depth == 0) return i;
    }
    return std::string_view::npos;
  }

  std::string_view list_;
};

/// The row label of the type at `index` of `list`: "<" its spelling ">".
inline std::string typed_label(std::string_view list, std::size_t index) {
  std::string label = "<";
  label += TypeSpellings(list).at(index);
  label += '>';
  return label;
}

}  // namespace checkrun::detail

#define CHECKRUN_DETAIL_UNPARENTHESIZED(...) __VA_ARGS__

// CHECKRUN_TYPED(identifier, (types...)[, options...]): the body, a function template of
// CheckType, declared; a dispatcher from a row's index to the body of its type; the registration
// of the table; the body's definition, whose block follows the macro.
#define CHECKRUN_DETAIL_TYPED(...) CHECKRUN_DETAIL_TYPED2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_TYPED2(identifier, types, ...)                                        \
  template <class CheckType>                                                                  \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)();                          \
  namespace {                                                                                 \
  template <class... CheckTypes>                                                              \
  struct CHECKRUN_DETAIL_CONCAT(checkrun_types_, identifier) {                                \
    static_assert(::checkrun::detail::TypeSpellings(#types).count() == sizeof...(CheckTypes), \
                  "a type of CHECKRUN_TYPED whose spelling the list cannot cut goes through " \
                  "an alias");                                                                \
    static void run(::std::size_t checkrun_index_) {                                          \
      static void (*const checkrun_bodies_[])() = {                                           \
          &CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier) < CheckTypes > ...};           \
      checkrun_bodies_[checkrun_index_]();                                                    \
    }                                                                                         \
  };                                                                                          \
  }                                                                                           \
  static const ::checkrun::detail::CheckRegistration CHECKRUN_DETAIL_CONCAT(                  \
      checkrun_registration_, identifier){                                                    \
      ::checkrun::detail::CheckSite(CHECKRUN_DETAIL_MODULE_NAME, CHECKRUN_DETAIL_SITE),       \
      #identifier, #identifier ", " #types,                                                   \
      ::checkrun::detail::CaseTable{                                                          \
          [] { return ::checkrun::detail::TypeSpellings(#types).count(); },                   \
          [](::std::size_t checkrun_index_) {                                                 \
            return ::checkrun::detail::typed_label(#types, checkrun_index_);                  \
          },                                                                                  \
          &CHECKRUN_DETAIL_CONCAT(checkrun_types_, identifier) <                              \
              CHECKRUN_DETAIL_UNPARENTHESIZED types > ::run},                                 \
      ::checkrun::CheckOption{__VA_ARGS__}};                                                  \
  template <class CheckType>                                                                  \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)()

#endif
