// What the public macros of checkrun.hpp expand to.
//
// Each step macro and each registering macro is a name without parameters that expands to its
// position and then to a macro that takes the arguments: inside a macro with parameters, clang
// would give the position of its closing parenthesis.
#ifndef CHECKRUN_DETAIL_MACROS_HPP
#define CHECKRUN_DETAIL_MACROS_HPP

#include <cstddef>
#include <exception>
#include <string_view>
#include <type_traits>

#include "checkrun/check_option.hpp"
#include "checkrun/detail/call_site.hpp"
#include "checkrun/detail/registration.hpp"
#include "checkrun/detail/steps.hpp"
#include "checkrun/source_pos.hpp"

// ---- Steps ----

namespace checkrun::detail {

/// Throws again the failure being caught: what the throw steps do with a failure of a step
/// inside their statement. A call and not a `throw;`, so that a fixture's tear-down (a
/// destructor) may hold a throw step without the compiler's warning that it would terminate.
[[noreturn]] inline void pass_failure_on() { std::rethrow_exception(std::current_exception()); }

}  // namespace checkrun::detail

#define CHECKRUN_DETAIL_FIRST(first, ...) first
#define CHECKRUN_DETAIL_REST(first, ...) __VA_ARGS__

// Opens a statement step: the statement that follows sees its position as `checkrun_pos_`.
#define CHECKRUN_DETAIL_STATEMENT_AT_HERE                                      \
  switch (const ::checkrun::SourcePos checkrun_pos_ = CHECKRUN_DETAIL_HERE; 0) \
  case 0:                                                                      \
  default:

// The arguments of CHECKRUN_TRUE and CHECKRUN_EXPECT_TRUE: the condition, its text, the message.
#define CHECKRUN_DETAIL_TRUE_ARGUMENTS(...) CHECKRUN_DETAIL_TRUE_ARGUMENTS2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_TRUE_ARGUMENTS2(condition, ...) \
  (static_cast<bool>(condition), #condition, ::checkrun::detail::StepMessage{__VA_ARGS__})

// A comparison step of `relation` at the position of the macro's name, then its arguments.
#define CHECKRUN_DETAIL_COMPARISON_AT_HERE(relation, on_failure)             \
  ::checkrun::detail::Comparison<::checkrun::detail::relation,               \
                                 ::checkrun::detail::OnFailure::on_failure>{ \
      CHECKRUN_DETAIL_HERE} CHECKRUN_DETAIL_STEP_ARGUMENTS

// The closeness step at the position of the macro's name, then its arguments.
#define CHECKRUN_DETAIL_NEARNESS_AT_HERE(on_failure)                       \
  ::checkrun::detail::Nearness<::checkrun::detail::OnFailure::on_failure>{ \
      CHECKRUN_DETAIL_HERE} CHECKRUN_DETAIL_STEP_ARGUMENTS

// The arguments of a comparison or closeness step, passed on as they are. A step macro written
// without them leaves this name behind, which does not compile: a bare `CHECKRUN_EQ;` would
// otherwise make a step object and throw it away, and check nothing.
#define CHECKRUN_DETAIL_STEP_ARGUMENTS(...) (__VA_ARGS__)

// CHECKRUN_THROWS(statement, type[, message]).
#define CHECKRUN_DETAIL_THROWS(statement, ...)                                   \
  do {                                                                           \
    bool checkrun_threw_ = false;                                                \
    try {                                                                        \
      statement;                                                                 \
    } catch (const ::checkrun::detail::CheckFailure&) {                          \
      ::checkrun::detail::pass_failure_on();                                     \
    } catch (const CHECKRUN_DETAIL_FIRST(__VA_ARGS__, )&) {                      \
      checkrun_threw_ = true;                                                    \
    } catch (...) {                                                              \
      ::checkrun::detail::fail_threw_other(                                      \
          #statement, CHECKRUN_DETAIL_TYPE_TEXT(__VA_ARGS__, ), checkrun_pos_,   \
          ::checkrun::detail::StepMessage{CHECKRUN_DETAIL_REST(__VA_ARGS__, )}); \
    }                                                                            \
    if (!checkrun_threw_)                                                        \
      ::checkrun::detail::fail_threw_nothing(                                    \
          #statement, CHECKRUN_DETAIL_TYPE_TEXT(__VA_ARGS__, ), checkrun_pos_,   \
          ::checkrun::detail::StepMessage{CHECKRUN_DETAIL_REST(__VA_ARGS__, )}); \
  } while (false)
#define CHECKRUN_DETAIL_TYPE_TEXT(type, ...) #type

// CHECKRUN_THROWS_WITH(statement, type, text[, message]).
#define CHECKRUN_DETAIL_THROWS_WITH(statement, type, ...)                              \
  do {                                                                                 \
    bool checkrun_threw_ = false;                                                      \
    try {                                                                              \
      statement;                                                                       \
    } catch (const ::checkrun::detail::CheckFailure&) {                                \
      ::checkrun::detail::pass_failure_on();                                           \
    } catch (const type& checkrun_caught_) {                                           \
      checkrun_threw_ = true;                                                          \
      const ::std::string_view checkrun_want_(CHECKRUN_DETAIL_FIRST(__VA_ARGS__, ));   \
      if (::std::string_view(checkrun_caught_.what()) != checkrun_want_)               \
        ::checkrun::detail::fail_threw_other_text(                                     \
            #statement, #type, checkrun_want_, checkrun_caught_.what(), checkrun_pos_, \
            ::checkrun::detail::StepMessage{CHECKRUN_DETAIL_REST(__VA_ARGS__, )});     \
    } catch (...) {                                                                    \
      ::checkrun::detail::fail_threw_other(                                            \
          #statement, #type, checkrun_pos_,                                            \
          ::checkrun::detail::StepMessage{CHECKRUN_DETAIL_REST(__VA_ARGS__, )});       \
    }                                                                                  \
    if (!checkrun_threw_)                                                              \
      ::checkrun::detail::fail_threw_nothing(                                          \
          #statement, #type, checkrun_pos_,                                            \
          ::checkrun::detail::StepMessage{CHECKRUN_DETAIL_REST(__VA_ARGS__, )});       \
  } while (false)

// CHECKRUN_THROWS_ANY(statement[, message]).
#define CHECKRUN_DETAIL_THROWS_ANY(...) CHECKRUN_DETAIL_THROWS_ANY2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_THROWS_ANY2(statement, ...)                                                \
  do {                                                                                             \
    bool checkrun_threw_ = false;                                                                  \
    try {                                                                                          \
      statement;                                                                                   \
    } catch (const ::checkrun::detail::CheckFailure&) {                                            \
      ::checkrun::detail::pass_failure_on();                                                       \
    } catch (...) {                                                                                \
      checkrun_threw_ = true;                                                                      \
    }                                                                                              \
    if (!checkrun_threw_)                                                                          \
      ::checkrun::detail::fail_threw_nothing_at_all(#statement, checkrun_pos_,                     \
                                                    ::checkrun::detail::StepMessage{__VA_ARGS__}); \
  } while (false)

// CHECKRUN_NO_THROW(statement[, message]).
#define CHECKRUN_DETAIL_NO_THROW(...) CHECKRUN_DETAIL_NO_THROW2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_NO_THROW2(statement, ...)                                   \
  do {                                                                              \
    try {                                                                           \
      statement;                                                                    \
    } catch (const ::checkrun::detail::CheckFailure&) {                             \
      ::checkrun::detail::pass_failure_on();                                        \
    } catch (...) {                                                                 \
      ::checkrun::detail::fail_threw(#statement, checkrun_pos_,                     \
                                     ::checkrun::detail::StepMessage{__VA_ARGS__}); \
    }                                                                               \
  } while (false)

// CHECKRUN_STATIC(expression[, message]).
#define CHECKRUN_DETAIL_STATIC(...) CHECKRUN_DETAIL_STATIC2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_STATIC2(expression, ...)                                  \
  do {                                                                            \
    static_assert(expression, #expression);                                       \
    ::checkrun::detail::check_true(true, #expression, checkrun_pos_,              \
                                   ::checkrun::detail::StepMessage{__VA_ARGS__}); \
  } while (false)

// ---- Checks that register themselves ----

#define CHECKRUN_DETAIL_CONCAT2(a, b) a##b
#define CHECKRUN_DETAIL_CONCAT(a, b) CHECKRUN_DETAIL_CONCAT2(a, b)

// The position of a registering macro's name, kept by a function of its own that the macro's
// arguments then find by the next number of __COUNTER__ less one.
#define CHECKRUN_DETAIL_SITE_AT_HERE                     \
  static constexpr ::checkrun::SourcePos checkrun_site_( \
      ::std::integral_constant<int, __COUNTER__>) {      \
    return CHECKRUN_DETAIL_HERE;                         \
  }
#define CHECKRUN_DETAIL_SITE checkrun_site_(::std::integral_constant<int, __COUNTER__ - 1>{})

// CHECKRUN_CHECK(identifier[, option]): the check's function, declared; its registration; the
// function's definition, whose body follows the macro. CHECKRUN_DETAIL_MODULE_NAME is the
// including file's module name (checkrun.hpp).
#define CHECKRUN_DETAIL_CHECK(...) CHECKRUN_DETAIL_CHECK2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_CHECK2(identifier, ...)                                         \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)();                    \
  static const ::checkrun::detail::CheckRegistration CHECKRUN_DETAIL_CONCAT(            \
      checkrun_registration_, identifier){                                              \
      ::checkrun::detail::CheckSite(CHECKRUN_DETAIL_MODULE_NAME, CHECKRUN_DETAIL_SITE), \
      #identifier, &CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier),                \
      ::checkrun::CheckOption{__VA_ARGS__}};                                            \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)()

// CHECKRUN_CASES(identifier, rows, row[, option...]): as CHECKRUN_CHECK, with a function of the
// row and the table's functions of `rows`; the options apply to every row.
#define CHECKRUN_DETAIL_CASES(...) CHECKRUN_DETAIL_CASES2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_CASES2(identifier, rows, row, ...)                                         \
  static void CHECKRUN_DETAIL_CONCAT(                                                              \
      checkrun_check_, identifier)(const ::checkrun::detail::RowOf<decltype(rows)>& row);          \
  static const ::checkrun::detail::CheckRegistration CHECKRUN_DETAIL_CONCAT(                       \
      checkrun_registration_, identifier){                                                         \
      ::checkrun::detail::CheckSite(CHECKRUN_DETAIL_MODULE_NAME, CHECKRUN_DETAIL_SITE),            \
      #identifier, #identifier ", " #rows ", " #row,                                               \
      ::checkrun::detail::CaseTable{[] { return ::checkrun::detail::row_count(rows); },            \
                                    [](::std::size_t checkrun_index_) {                            \
                                      return ::checkrun::detail::row_label(rows, checkrun_index_); \
                                    },                                                             \
                                    [](::std::size_t checkrun_index_) {                            \
                                      CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)          \
                                      (::checkrun::detail::row_at(rows, checkrun_index_));         \
                                    }},                                                            \
      ::checkrun::CheckOption{__VA_ARGS__}};                                                       \
  static void CHECKRUN_DETAIL_CONCAT(                                                              \
      checkrun_check_, identifier)(const ::checkrun::detail::RowOf<decltype(rows)>& row)

#endif
