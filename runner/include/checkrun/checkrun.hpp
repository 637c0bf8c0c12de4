// checkrun: checks for C++ code, each run on a thread of its own with its output captured. A
// program of checks includes only this header, and links checkrun::checkrun_main (and has no
// main) or checkrun::checkrun (and has a main of its own that calls run_main).
//
// Checks that register themselves
//   CHECKRUN_CHECK(id) { body }                     the check "module::id"
//   CHECKRUN_CHECK(id, checkrun::ignored) { body }  skipped unless ignored checks are asked for;
//                                                   checkrun::ignored("reason") shows the reason
//   CHECKRUN_CHECK(id, checkrun::integration)       of the integration kind (else the unit kind);
//   CHECKRUN_CHECK(id, checkrun::tags("slow", "net"))  carries the tags, which `@slow`
//                                                   selects and CTest takes as labels;
//                                                   options combine in any order
//   CHECKRUN_CASES(id, rows, row) { body }          one check per row, "module::id::label"
//   CHECKRUN_CASES(id, rows, row, options...)       the same; every row takes the options
//   CHECKRUN_CHECK_WITH(Fixture, id) { body }       body of a class derived from Fixture (set-up
//                                                   and tear-down its constructor and destructor)
//   CHECKRUN_TYPED(id, (T1, T2)) { body }           one check per type, "module::id::<T1>"; the
//                                                   body sees the type as CheckType
//   CHECKRUN_SECTION(id) { block }                  in a body: a section; the body runs once
//                                                   per innermost section (detail/section.hpp)
//
// Step macros: each reports the position of its name and takes an optional message last.
//   stops the check                              | goes on; the check fails when it ends
//   CHECKRUN_TRUE(condition)                     | CHECKRUN_EXPECT_TRUE(condition)
//   CHECKRUN_EQ(a, b)                            | CHECKRUN_EXPECT_EQ(a, b)
//   CHECKRUN_NE(a, b)                            | CHECKRUN_EXPECT_NE(a, b)
//   CHECKRUN_LT(a, b)                            | CHECKRUN_EXPECT_LT(a, b)
//   CHECKRUN_LE(a, b)                            | CHECKRUN_EXPECT_LE(a, b)
//   CHECKRUN_GT(a, b)                            | CHECKRUN_EXPECT_GT(a, b)
//   CHECKRUN_GE(a, b)                            | CHECKRUN_EXPECT_GE(a, b)
//   CHECKRUN_NEAR(a, b, abs_tol, rel_tol)        | CHECKRUN_EXPECT_NEAR(a, b, abs_tol, rel_tol)
//   CHECKRUN_THROWS(statement, Type)             | -   throws a Type (or a type derived from it)
//   CHECKRUN_THROWS_WITH(statement, Type, text)  | -   ... whose what() is `text`
//   CHECKRUN_THROWS_ANY(statement)               | -   throws anything
//   CHECKRUN_NO_THROW(statement)                 | -   throws nothing
//   CHECKRUN_STATIC(expression)                  | -   a static_assert that counts as a step
//   A step macro written without its arguments (`CHECKRUN_EQ;`) does not compile.
//
// Step functions: each reports the position of its call, or the checkrun::SourcePos given last
// (`check_eq(a, b, checkrun::here())`), and takes an optional message after its values.
//   stops the check                              | goes on; the check fails when it ends
//   check_true(condition, condition_text)        | -
//   check_eq(a, b)                               | expect_eq(a, b)
//   check_ne(a, b)                               | expect_ne(a, b)
//   check_lt(a, b)                               | expect_lt(a, b)
//   check_le(a, b)                               | expect_le(a, b)
//   check_gt(a, b)                               | expect_gt(a, b)
//   check_ge(a, b)                               | expect_ge(a, b)
//   check_near(a, b, abs_tol, rel_tol)           | expect_near(a, b, abs_tol, rel_tol)
//   check_value(result)                          | -   the value of a std::expected or the like
//   check_some(optional)                         | -   the value of a std::optional or the like
//
// Other functions
//   here()                           the position of the call (checkrun/source_pos.hpp)
//   debug_form(value)                a value as failure messages show it
//   print(text)                      writes to the check's output (standard output outside one)
//   eprint(text)                     writes to the check's output (standard error outside one)
//   start_thread(body)               a std::thread whose output is its check's
//   skip(reason)                     stops the check, which is reported ignored with `reason`
//   start_process()                  the first call of a program's own main
//   utf8_arguments(argc, argv)       the arguments as texts
//   program_checks(more)             the registered checks and `more`, in order of their names
//   run_main(args, checks, presets)  runs and reports the checks as the arguments say
//
// Types
//   CheckDescriptor, CheckKind, ShouldFail, CheckFn, CaseFn   checkrun/check_descriptor.hpp
//   CheckOption, ignored, integration, tags                   checkrun/check_option.hpp
//   SourcePos                                                 checkrun/source_pos.hpp
//   debug_formatter<T>                                        checkrun/debug_formatter.hpp
//   RunPresets                                                here, beside run_main
//
// Defined before this header is included
//   CHECKRUN_MODULE       the module name of the file's checks, a string literal (without it,
//                         the file's stem: "math" in math.cpp); a header's checks take the
//                         header's stem and register once however many files include it
//   CHECKRUN_SOURCE_ROOT  the root that failure positions are relative to (the build sets it)
//
// Example:
//
//   #include <checkrun/checkrun.hpp>
//
//   CHECKRUN_CHECK(adds_up) {
//     CHECKRUN_EQ(1 + 1, 2);
//     CHECKRUN_TRUE(!std::string("ab").empty(), "a text of its own");
//   }
//
// A check passes by returning and fails through a step; a failing step writes its failure text
// and stops the check (or, for the going-on forms, lets it go on to fail when it ends); other
// checks go on. Failures name the line and column of the step, relative to the source root.
// What a check prints with checkrun::print, checkrun::eprint or std::cout, on its own thread or
// on any thread it starts, is captured.
//
// Values show in failure messages in their debug form: numbers as written, texts in double
// quotes, ranges as "[1, 2]", a type of your own as `std::string debug_form(const T&)` declared
// beside it says, and any other type as its name in angle brackets ("<net::Endpoint>").
//
// A program's own main and registry, with explicit positions:
//
//   void adds_up() { checkrun::check_eq(1 + 1, 2, checkrun::here()); }
//
//   int main(int argc, char** argv) {
//     checkrun::start_process();
//     std::vector<checkrun::CheckDescriptor> checks(1);
//     checks[0].name = "demo::adds_up";
//     checks[0].entry = adds_up;
//     checkrun::run_main(checkrun::utf8_arguments(argc, argv),
//                        checkrun::program_checks(std::move(checks)));
//   }
#ifndef CHECKRUN_CHECKRUN_HPP
#define CHECKRUN_CHECKRUN_HPP

#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "checkrun/check_descriptor.hpp"
#include "checkrun/check_option.hpp"
#include "checkrun/debug_formatter.hpp"
#include "checkrun/detail/call_site.hpp"
#include "checkrun/detail/debug_form.hpp"
#include "checkrun/detail/fixture.hpp"
#include "checkrun/detail/macros.hpp"
#include "checkrun/detail/registration.hpp"
#include "checkrun/detail/section.hpp"
#include "checkrun/detail/steps.hpp"
#include "checkrun/detail/typed.hpp"
#include "checkrun/source_pos.hpp"

// ---- Checks that register themselves ----

/// Defines the check `identifier` and registers it; the block that follows is its body. Its
/// name is the module name, "::" and the identifier; its source path is the file's path
/// relative to the source root, and its span covers `CHECKRUN_CHECK(identifier)`. Checks
/// register during static initialisation. CHECKRUN_CHECK(identifier, checkrun::ignored) and
/// CHECKRUN_CHECK(identifier, checkrun::ignored("reason")) define a check that is skipped
/// unless ignored checks are asked for. A check is of the unit kind, or of the integration kind
/// with checkrun::integration. checkrun::tags("slow", "net") gives it tags (words of letters,
/// digits, `_` and `-`): the filter `@slow` selects it and checkrun_discover_checks makes them
/// its CTest labels. The options after the identifier combine in any order.
#define CHECKRUN_CHECK CHECKRUN_DETAIL_SITE_AT_HERE CHECKRUN_DETAIL_CHECK

/// Defines a table check, one check per row of `rows` (any range visible at namespace scope,
/// defined before it), and registers them; the block that follows is the body, which sees the
/// row as `row`:
///
///   struct Case { const char* label; int in; int out; };
///   const Case doubling[] = {{"zero", 0, 0}, {"one", 1, 2}};
///   CHECKRUN_CASES(doubles, doubling, row) { CHECKRUN_EQ(row.in * 2, row.out); }
///
/// Each row's check is named "module::identifier::" and the row's `label` member (text) when it
/// has one, else the row's index from 0 ("math::doubles::zero", "math::doubles::1"); filters,
/// listing and reports see each row as a check of its own. Options after `row`, as those of
/// CHECKRUN_CHECK, apply to every row.
#define CHECKRUN_CASES CHECKRUN_DETAIL_SITE_AT_HERE CHECKRUN_DETAIL_CASES

/// Defines the check `identifier` with a fixture, CHECKRUN_CHECK_WITH(Fixture, identifier) or
/// with options after the identifier as CHECKRUN_CHECK takes them: the block that follows is the
/// body of a member function of a class derived from `Fixture`, so it names the fixture's
/// members directly. Each run of the body (each check, each innermost section) has a fixture of
/// its own, made by its default constructor (the set-up) and destroyed after the body (the
/// tear-down), on the check's thread. A set-up that fails a step or throws fails the check and
/// the body does not run; a skip in it skips the check. The tear-down runs whether the body
/// passed or failed; a step that fails in it writes its failure text and fails the check, and
/// the tear-down goes on.
#define CHECKRUN_CHECK_WITH CHECKRUN_DETAIL_SITE_AT_HERE CHECKRUN_DETAIL_CHECK_WITH

/// Defines a typed check, CHECKRUN_TYPED(identifier, (T1, T2, ...)) or with options after the
/// list as CHECKRUN_CHECK takes them: one check per type of the list, whose body sees the type
/// as `CheckType`, named "module::identifier::<T>" with T spelled as in the list
/// ("ring::holds::<std::string>"). Filters, listing and reports see each as a check of its own.
/// A type whose spelling has a comma outside brackets goes through an alias.
#define CHECKRUN_TYPED CHECKRUN_DETAIL_SITE_AT_HERE CHECKRUN_DETAIL_TYPED

// The module name of this file's checks: CHECKRUN_MODULE as the compiled file defines it before
// it includes this header, else none (the checks then take the file's stem). Checks in a header
// always take the header's stem.
#if defined(CHECKRUN_MODULE) && defined(__BASE_FILE__)
#define CHECKRUN_DETAIL_MODULE_NAME \
  ::checkrun::detail::module_in(std::string_view(CHECKRUN_MODULE), __FILE__, __BASE_FILE__)
#elif defined(CHECKRUN_MODULE)
#define CHECKRUN_DETAIL_MODULE_NAME std::string_view(CHECKRUN_MODULE)
#else
#define CHECKRUN_DETAIL_MODULE_NAME std::string_view()
#endif

// ---- Step macros ----
//
// Each takes an optional last argument, a message, and reports the position of its own name.
// An argument of CHECKRUN_TRUE, CHECKRUN_EXPECT_TRUE and the throw steps that holds a comma
// outside parentheses (a braced list, a template's arguments) goes between parentheses:
// CHECKRUN_TRUE((std::vector<int>{1, 2}.size() == 2)).

/// Passes when the expression is true; otherwise fails with "assertion failed: " and the
/// expression as written (then ": " and the message).
#define CHECKRUN_TRUE                                             \
  ::checkrun::detail::Truth<::checkrun::detail::OnFailure::Stop>{ \
      CHECKRUN_DETAIL_HERE} CHECKRUN_DETAIL_TRUE_ARGUMENTS

/// As CHECKRUN_TRUE, but the check goes on after a failure and fails when it ends.
#define CHECKRUN_EXPECT_TRUE                                      \
  ::checkrun::detail::Truth<::checkrun::detail::OnFailure::GoOn>{ \
      CHECKRUN_DETAIL_HERE} CHECKRUN_DETAIL_TRUE_ARGUMENTS

/// Comparisons of two values, CHECKRUN_EQ(a, b) or CHECKRUN_EQ(a, b, message): on failure
/// "assertion `left OP right` failed" and the two values in their debug forms, `a` as left, `b`
/// as right.
#define CHECKRUN_EQ CHECKRUN_DETAIL_COMPARISON_AT_HERE(Equal, Stop)
#define CHECKRUN_NE CHECKRUN_DETAIL_COMPARISON_AT_HERE(NotEqual, Stop)
#define CHECKRUN_LT CHECKRUN_DETAIL_COMPARISON_AT_HERE(Less, Stop)
#define CHECKRUN_LE CHECKRUN_DETAIL_COMPARISON_AT_HERE(LessEqual, Stop)
#define CHECKRUN_GT CHECKRUN_DETAIL_COMPARISON_AT_HERE(Greater, Stop)
#define CHECKRUN_GE CHECKRUN_DETAIL_COMPARISON_AT_HERE(GreaterEqual, Stop)

/// Floating point closeness, CHECKRUN_NEAR(a, b, abs_tol, rel_tol): see checkrun::check_near.
#define CHECKRUN_NEAR CHECKRUN_DETAIL_NEARNESS_AT_HERE(Stop)

/// The comparisons that let the check go on: the same failure texts as CHECKRUN_EQ and the
/// others, at their own positions; the check goes on and fails when it ends.
#define CHECKRUN_EXPECT_EQ CHECKRUN_DETAIL_COMPARISON_AT_HERE(Equal, GoOn)
#define CHECKRUN_EXPECT_NE CHECKRUN_DETAIL_COMPARISON_AT_HERE(NotEqual, GoOn)
#define CHECKRUN_EXPECT_LT CHECKRUN_DETAIL_COMPARISON_AT_HERE(Less, GoOn)
#define CHECKRUN_EXPECT_LE CHECKRUN_DETAIL_COMPARISON_AT_HERE(LessEqual, GoOn)
#define CHECKRUN_EXPECT_GT CHECKRUN_DETAIL_COMPARISON_AT_HERE(Greater, GoOn)
#define CHECKRUN_EXPECT_GE CHECKRUN_DETAIL_COMPARISON_AT_HERE(GreaterEqual, GoOn)
#define CHECKRUN_EXPECT_NEAR CHECKRUN_DETAIL_NEARNESS_AT_HERE(GoOn)

/// Passes when `statement` throws an `ExceptionType` (or a type derived from it):
/// CHECKRUN_THROWS(statement, ExceptionType) or CHECKRUN_THROWS(statement, ExceptionType,
/// message). Otherwise fails with "expected `statement` to throw `ExceptionType`, but it threw
/// nothing", or "... but it threw `T`: what()" naming what it threw instead.
#define CHECKRUN_THROWS CHECKRUN_DETAIL_STATEMENT_AT_HERE CHECKRUN_DETAIL_THROWS

/// Passes when `statement` throws an `ExceptionType` whose what() equals `text`:
/// CHECKRUN_THROWS_WITH(statement, ExceptionType, text), with an optional message last.
/// Otherwise fails as CHECKRUN_THROWS does, or with "expected `statement` to throw
/// `ExceptionType` whose what() is "text", but its what() is "actual"".
#define CHECKRUN_THROWS_WITH CHECKRUN_DETAIL_STATEMENT_AT_HERE CHECKRUN_DETAIL_THROWS_WITH

/// Passes when the statement throws anything: CHECKRUN_THROWS_ANY(statement) or
/// CHECKRUN_THROWS_ANY(statement, message); otherwise fails with "expected `statement` to
/// throw, but it threw nothing".
#define CHECKRUN_THROWS_ANY CHECKRUN_DETAIL_STATEMENT_AT_HERE CHECKRUN_DETAIL_THROWS_ANY

/// Passes when the statement throws nothing: CHECKRUN_NO_THROW(statement) or
/// CHECKRUN_NO_THROW(statement, message); otherwise fails with "expected `statement` not to
/// throw, but it threw `T`: what()".
#define CHECKRUN_NO_THROW CHECKRUN_DETAIL_STATEMENT_AT_HERE CHECKRUN_DETAIL_NO_THROW

/// A compile-time assertion that also counts as a step at run time, where it always holds:
/// CHECKRUN_STATIC(expression) or CHECKRUN_STATIC(expression, message); the compiler's error
/// names the expression as written.
#define CHECKRUN_STATIC CHECKRUN_DETAIL_STATEMENT_AT_HERE CHECKRUN_DETAIL_STATIC

namespace checkrun {

// ---- Steps ----
//
// Each step reports either the position it is given (`check_eq(a, b, here())`) or the position
// it is written at (`check_eq(a, b)`, and the CHECKRUN_* macros above). Each takes an optional
// message, shown after the step's own text: "assertion `left == right` failed: MESSAGE".

/// Passes when `condition` holds; otherwise fails with "assertion failed: {condition_text}".
inline void check_true(bool condition, std::string_view condition_text, const SourcePos& pos) {
  detail::check_true(condition, condition_text, pos, std::nullopt);
}
inline void check_true(bool condition, std::string_view condition_text, const SourcePos& pos,
                       std::string_view message) {
  detail::check_true(condition, condition_text, pos, message);
}
inline void check_true(bool condition, std::string_view condition_text,
                       detail::CallSite site = CHECKRUN_DETAIL_CALLER) {
  detail::check_true(condition, condition_text, site.pos, std::nullopt);
}
inline void check_true(bool condition, std::string_view condition_text, std::string_view message,
                       detail::CallSite site = CHECKRUN_DETAIL_CALLER) {
  detail::check_true(condition, condition_text, site.pos, message);
}

// The comparisons: check_eq(a, b) passes when `a == b` (integers compared by value, whatever
// their types); otherwise it fails with "assertion `left == right` failed", then "  left: a"
// and " right: b" in their debug forms, `a` being the value obtained, `b` the one expected.
// check_ne, check_lt, check_le, check_gt and check_ge do the same with !=, <, <=, > and >=, each
// with the values' own operator. The expect_ forms write the same failure text and let the check
// go on; it fails when it ends.
#define CHECKRUN_DETAIL_COMPARISON(name, Relation, on_failure)                                 \
  template <class A, class B>                                                                  \
  void name(const A& left, const B& right, const SourcePos& pos) {                             \
    detail::check_relation<detail::Relation>(left, right, pos, std::nullopt, on_failure);      \
  }                                                                                            \
  template <class A, class B>                                                                  \
  void name(const A& left, const B& right, const SourcePos& pos, std::string_view message) {   \
    detail::check_relation<detail::Relation>(left, right, pos, message, on_failure);           \
  }                                                                                            \
  template <class A, class B>                                                                  \
  void name(const A& left, const B& right, detail::CallSite site = CHECKRUN_DETAIL_CALLER) {   \
    detail::check_relation<detail::Relation>(left, right, site.pos, std::nullopt, on_failure); \
  }                                                                                            \
  template <class A, class B>                                                                  \
  void name(const A& left, const B& right, std::string_view message,                           \
            detail::CallSite site = CHECKRUN_DETAIL_CALLER) {                                  \
    detail::check_relation<detail::Relation>(left, right, site.pos, message, on_failure);      \
  }

CHECKRUN_DETAIL_COMPARISON(check_eq, Equal, detail::OnFailure::Stop)
CHECKRUN_DETAIL_COMPARISON(check_ne, NotEqual, detail::OnFailure::Stop)
CHECKRUN_DETAIL_COMPARISON(check_lt, Less, detail::OnFailure::Stop)
CHECKRUN_DETAIL_COMPARISON(check_le, LessEqual, detail::OnFailure::Stop)
CHECKRUN_DETAIL_COMPARISON(check_gt, Greater, detail::OnFailure::Stop)
CHECKRUN_DETAIL_COMPARISON(check_ge, GreaterEqual, detail::OnFailure::Stop)
CHECKRUN_DETAIL_COMPARISON(expect_eq, Equal, detail::OnFailure::GoOn)
CHECKRUN_DETAIL_COMPARISON(expect_ne, NotEqual, detail::OnFailure::GoOn)
CHECKRUN_DETAIL_COMPARISON(expect_lt, Less, detail::OnFailure::GoOn)
CHECKRUN_DETAIL_COMPARISON(expect_le, LessEqual, detail::OnFailure::GoOn)
CHECKRUN_DETAIL_COMPARISON(expect_gt, Greater, detail::OnFailure::GoOn)
CHECKRUN_DETAIL_COMPARISON(expect_ge, GreaterEqual, detail::OnFailure::GoOn)
#undef CHECKRUN_DETAIL_COMPARISON

/// Passes when `left` and `right` differ by at most the larger of `abs_tol` and `rel_tol` times
/// the larger magnitude of the two (equal values, infinities too, are near; NaN is near
/// nothing); otherwise fails with "assertion `left near right` failed: difference D exceeds
/// tolerance T" and the two values. expect_near writes the same and lets the check go on.
#define CHECKRUN_DETAIL_NEAR(name, on_failure)                                                 \
  inline void name(double left, double right, double abs_tol, double rel_tol,                  \
                   const SourcePos& pos) {                                                     \
    detail::check_near(left, right, abs_tol, rel_tol, pos, std::nullopt, on_failure);          \
  }                                                                                            \
  inline void name(double left, double right, double abs_tol, double rel_tol,                  \
                   const SourcePos& pos, std::string_view message) {                           \
    detail::check_near(left, right, abs_tol, rel_tol, pos, message, on_failure);               \
  }                                                                                            \
  inline void name(double left, double right, double abs_tol, double rel_tol,                  \
                   detail::CallSite site = CHECKRUN_DETAIL_CALLER) {                           \
    detail::check_near(left, right, abs_tol, rel_tol, site.pos, std::nullopt, on_failure);     \
  }                                                                                            \
  inline void name(double left, double right, double abs_tol, double rel_tol,                  \
                   std::string_view message, detail::CallSite site = CHECKRUN_DETAIL_CALLER) { \
    detail::check_near(left, right, abs_tol, rel_tol, site.pos, message, on_failure);          \
  }

CHECKRUN_DETAIL_NEAR(check_near, detail::OnFailure::Stop)
CHECKRUN_DETAIL_NEAR(expect_near, detail::OnFailure::GoOn)
#undef CHECKRUN_DETAIL_NEAR

/// The value of a std::expected, or of any type with has_value(), value() and error(); one
/// holding an error fails with "took the value of a result that holds an error: " and the
/// error's debug form. From an lvalue it gives a reference to the value, from an rvalue the
/// value moved out, so move-only values work.
template <class R>
detail::TakenValue<R> check_value(R&& result, const SourcePos& pos) {
  static_assert(detail::IS_EXPECTED_LIKE<R>,
                "check_value takes a result with has_value(), value() and error()");
  return detail::take_value(std::forward<R>(result), pos);
}
template <class R>
detail::TakenValue<R> check_value(R&& result, detail::CallSite site = CHECKRUN_DETAIL_CALLER) {
  return check_value(std::forward<R>(result), site.pos);
}

/// The value of a std::optional, or of any type with has_value() and value() but no error(), as
/// check_value gives it; an empty one fails with "took the value of an optional that holds no
/// value".
template <class R>
detail::TakenValue<R> check_some(R&& value, const SourcePos& pos) {
  static_assert(detail::IS_OPTIONAL_LIKE<R>,
                "check_some takes an optional with has_value() and value(), and no error()");
  return detail::take_some(std::forward<R>(value), pos);
}
template <class R>
detail::TakenValue<R> check_some(R&& value, detail::CallSite site = CHECKRUN_DETAIL_CALLER) {
  return check_some(std::forward<R>(value), site.pos);
}

// ---- Debug forms ----

/// The debug form of any value, as failure messages show it; for a type's own debug_form that
/// shows its members: `return "{" + checkrun::debug_form(p.x) + "}";`.
inline constexpr detail::DebugFormFn debug_form{};

// ---- Output ----

/// Writes to the calling thread's capture target (its check's output), else to standard output
/// or standard error.
void print(std::string_view text);
void eprint(std::string_view text);

/// Starts a thread running `body`. Like every thread of a program linked with the runner, it
/// starts with the caller's capture target, so its output is its check's.
template <class F>
std::thread start_thread(F&& body) {
  return std::thread(std::forward<F>(body));
}

// ---- Skips ----

/// Stops the calling check, which is reported ignored with `reason` ("test NAME ... ignored,
/// reason"): for what can only be known while it runs (no device, no network). Callable anywhere
/// the check's code runs, in functions its body calls too; on a thread the check started it ends
/// that thread, and the check is reported ignored once it ends. A check that has failed a step
/// (one that let it go on, or on another of its threads) stays failed. Outside a check it is
/// the runner's failure: a failure text at the call, and the process ends with status 101.
[[noreturn]] void skip(std::string_view reason, detail::CallSite site = CHECKRUN_DETAIL_CALLER);

// ---- A program's own main ----

/// Call first thing in main, before anything opens a file. Ignores the broken-pipe signal (so a
/// write to a closed pipe fails instead of ending the process), reopens each of descriptors 0,
/// 1 and 2 that is closed on /dev/null, and names the calling thread "main".
void start_process();

/// The arguments as texts, program name first. An argument that is not well-formed UTF-8 ends
/// the process with status 101 and a failure text naming it.
std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

/// The program's CHECKRUN_CHECKs and `more` (a hand-written registry), in ascending byte order
/// of their names. A name found twice stops the program before any check runs: a failure text
/// naming the name and both positions goes to standard error, and the process ends with status
/// 101.
std::vector<CheckDescriptor> program_checks(std::vector<CheckDescriptor> more = {});

/// What a program's own main may choose for its runner.
struct RunPresets {
  /// The prefix of the environment variables the runner reads, before "_": "CHECKRUN" reads
  /// CHECKRUN_CHECK_THREADS, CHECKRUN_BACKTRACE and the others; "NET" reads NET_CHECK_THREADS,
  /// NET_BACKTRACE and so on. The help text and the messages name the variables with it.
  std::string_view settings_prefix = "CHECKRUN";
  /// Whether --format json and junit are behind the development gate (-Z unstable-options with
  /// the prefix's CHECK_UNSTABLE variable set), as for scenery-bake; off, they are plain options.
  bool gated_formats = false;
};

/// Runs the checks as the arguments say (options, filters) and reports them. Returns only when
/// the process is to end with status 0; every other ending exits the process with status 101
/// itself. `checks` must be in ascending byte order of their names, as program_checks gives
/// them.
void run_main(const std::vector<std::string>& args, std::vector<CheckDescriptor> checks,
              const RunPresets& presets = {});

}  // namespace checkrun

#endif
