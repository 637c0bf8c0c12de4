// What CHECKRUN_SECTION is built from: a scope object that asks the check's run whether this run
// enters the section, and tells it when the section is left.
#ifndef CHECKRUN_DETAIL_SECTION_HPP
#define CHECKRUN_DETAIL_SECTION_HPP

#include <exception>
#include <string_view>

#include "checkrun/detail/macros.hpp"

namespace checkrun::detail {

/// Whether this run of the check's body enters the section `name` (a string literal), inside the
/// sections entered so far. On a thread that runs no check's body (a thread the check started,
/// say) every section is entered, as a plain block.
bool enter_section(std::string_view name);
/// The section entered last is left; `unwinding` when an exception is leaving it.
void leave_section(bool unwinding) noexcept;

/// One CHECKRUN_SECTION: entered or not, and left when it ends.
class SectionScope {
 public:
  explicit SectionScope(std::string_view name)
      : exceptions_(std::uncaught_exceptions()), entered_(enter_section(name)) {}
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;
  ~SectionScope() {
    if (entered_) leave_section(std::uncaught_exceptions() > exceptions_);
  }
  explicit operator bool() const noexcept { return entered_; }

 private:
  int exceptions_;
  bool entered_;
};

}  // namespace checkrun::detail

/// CHECKRUN_SECTION(identifier) { ... }, inside a check's body, nested to any depth: the body
/// runs once for each innermost section, from the top, and each run enters exactly the sections
/// on the way to that one; code outside sections runs every time. A failure names its section
/// path ("in section a / b"); the other sections still run, and the check fails.
#define CHECKRUN_SECTION(identifier) \
  CHECKRUN_DETAIL_SECTION(identifier, CHECKRUN_DETAIL_CONCAT(checkrun_section_, __COUNTER__))
#define CHECKRUN_DETAIL_SECTION(identifier, scope) \
  if (const ::checkrun::detail::SectionScope scope{::std::string_view(#identifier)}; scope)

#endif
