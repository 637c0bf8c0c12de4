// Checks that register themselves: CHECKRUN_CHECK defines a check and adds it to the program's
// checks in one block, with its name and position taken from where it is written.
//
//   CHECKRUN_CHECK(parse_port_accepts_decimal) {
//     CHECKRUN_EQ(parse_port("8080").value(), 8080);
//   }
//
// The check's name is the module name, "::" and the identifier. The module name is the stem of
// the file's name (port.cpp gives "port::parse_port_accepts_decimal") unless the file defines
// CHECKRUN_MODULE as a string before it includes this header. The check's source path is the
// file's path relative to the source root (see runner/base/source_pos.hpp), and its span covers
// `CHECKRUN_CHECK(identifier)` on the macro's line, from the macro's column.
//
// Checks register during static initialisation. A program that links checkrun::checkrun_main
// runs them with no main of its own; a program with its own main gets them, together with any
// hand-written descriptors, from program_checks().
#ifndef RUNNER_CHECK_REGISTRATION_HPP
#define RUNNER_CHECK_REGISTRATION_HPP

#include <cstddef>
#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "runner/base/source_pos.hpp"
#include "runner/check/check_descriptor.hpp"

namespace checkrun {

/// The checks of this program defined with CHECKRUN_CHECK, in no particular order.
std::vector<CheckDescriptor> registered_checks();

/// `checks` in ascending byte order of their names (equal names by position); or, when two
/// share a name, a message naming it and both positions.
std::expected<std::vector<CheckDescriptor>, std::string> sorted_checks(
    std::vector<CheckDescriptor> checks);

/// The registered checks and `more` (a hand-written registry), sorted as sorted_checks does.
/// A name found twice stops the program before any check runs: a failure text naming the name
/// and both positions goes to standard error, and the process ends with status 101.
std::vector<CheckDescriptor> program_checks(std::vector<CheckDescriptor> more = {});

namespace detail {

/// The stem of a file's name: its last path component up to its last ".".
consteval std::string_view file_stem(std::string_view path) {
  if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  if (const auto dot = path.find_last_of('.'); dot != std::string_view::npos && dot != 0)
    path = path.substr(0, dot);
  return path;
}

/// Where a CHECKRUN_CHECK stands: its position and its module name.
struct CheckSite {
  consteval CheckSite(std::string_view module_name,
                      std::source_location loc = std::source_location::current())
      : pos(here(loc)), module(module_name.empty() ? file_stem(loc.file_name()) : module_name) {}

  SourcePos pos;
  std::string_view module;
};

/// One registered check: a static object that links itself into the program's list when it is
/// constructed. Its texts are string literals, so it owns nothing and allocates nothing.
class CheckRegistration {
 public:
  CheckRegistration(const CheckSite& site, std::string_view function, CheckFn entry) noexcept;
  CheckRegistration(const CheckRegistration&) = delete;
  CheckRegistration& operator=(const CheckRegistration&) = delete;

  /// The check's descriptor: name, source path, span and entry.
  CheckDescriptor descriptor() const;
  const CheckRegistration* next() const { return next_; }

 private:
  CheckSite site_;
  std::string_view function_;
  CheckFn entry_;
  const CheckRegistration* next_;
};

}  // namespace detail

}  // namespace checkrun

#ifdef CHECKRUN_MODULE
#define CHECKRUN_DETAIL_MODULE_NAME std::string_view(CHECKRUN_MODULE)
#else
#define CHECKRUN_DETAIL_MODULE_NAME std::string_view()
#endif

#define CHECKRUN_DETAIL_CONCAT2(a, b) a##b
#define CHECKRUN_DETAIL_CONCAT(a, b) CHECKRUN_DETAIL_CONCAT2(a, b)

/// Defines the check `identifier` and registers it; the block that follows is its body.
#define CHECKRUN_CHECK(identifier)                                             \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)();           \
  static const ::checkrun::detail::CheckRegistration CHECKRUN_DETAIL_CONCAT(   \
      checkrun_registration_, identifier){                                     \
      ::checkrun::detail::CheckSite(CHECKRUN_DETAIL_MODULE_NAME), #identifier, \
      &CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)};                   \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)()

#endif
