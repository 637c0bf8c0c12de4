// What CHECKRUN_CHECK is built from: a static object per check that links itself into the
// program's list of checks.
#ifndef CHECKRUN_DETAIL_REGISTRATION_HPP
#define CHECKRUN_DETAIL_REGISTRATION_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "checkrun/check_descriptor.hpp"
#include "checkrun/check_option.hpp"
#include "checkrun/detail/debug_form.hpp"
#include "checkrun/source_pos.hpp"

namespace checkrun::detail {

/// The stem of a file's name: its last path component up to its last ".".
constexpr std::string_view file_stem(std::string_view path) {
  if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  if (const auto dot = path.find_last_of('.'); dot != std::string_view::npos && dot != 0)
    path = path.substr(0, dot);
  return path;
}

/// The module name of the checks written in `file`: `module` (CHECKRUN_MODULE) in the file being
/// compiled, none in a header it includes, whose checks then take the header's stem whichever
/// file includes it, and so are one check however many files do.
constexpr std::string_view module_in(std::string_view module, std::string_view file,
                                     std::string_view compiled) {
  return file == compiled ? module : std::string_view();
}

/// Where a CHECKRUN_CHECK stands: its position and its module name (the file's stem when the
/// file names none).
struct CheckSite {
  constexpr CheckSite(std::string_view module_name, const SourcePos& at)
      : pos(at), module(module_name.empty() ? file_stem(at.path) : module_name) {}

  SourcePos pos;
  std::string_view module;
};

/// The rows of a table check, as functions of the table: how many, each one's label (empty when
/// the row has none) and the check's body on each.
struct CaseTable {
  std::size_t (*count)();
  std::string (*label)(std::size_t index);
  CaseFn run;
};

/// The type of a row of `Rows`, a range.
template <class Rows>
using RowOf = remove_cvref_t<decltype(*std::begin(std::declval<const Rows&>()))>;

template <class Rows>
std::size_t row_count(const Rows& rows) {
  return static_cast<std::size_t>(std::distance(std::begin(rows), std::end(rows)));
}

template <class Rows>
const RowOf<Rows>& row_at(const Rows& rows, std::size_t index) {
  return *std::next(std::begin(rows), static_cast<std::ptrdiff_t>(index));
}

template <class Row, class = void>
struct HasLabel : std::false_type {};
template <class Row>
struct HasLabel<Row, std::enable_if_t<std::is_convertible_v<
                         decltype(std::declval<const Row&>().label), std::string_view>>>
    : std::true_type {};

/// The row's `label` member when it has one, else nothing (the row is then named by its index).
template <class Rows>
std::string row_label(const Rows& rows, std::size_t index) {
  if constexpr (HasLabel<RowOf<Rows>>::value) {
    return std::string(std::string_view(row_at(rows, index).label));
  } else {
    return std::string();
  }
}

/// One registered check, or one table of them: a static object that links itself into the
/// program's list when it is constructed. Its texts are string literals, so it owns nothing and
/// allocates nothing.
class CheckRegistration {
 public:
  CheckRegistration(const CheckSite& site, std::string_view function, CheckFn entry,
                    const CheckOption& option = {}) noexcept;
  /// A check whose macro's name and arguments after "CHECKRUN_CHECK" are `arguments` (for the
  /// span): "_WITH" and the fixture's and the check's names for CHECKRUN_CHECK_WITH.
  CheckRegistration(const CheckSite& site, std::string_view function, std::string_view arguments,
                    CheckFn entry, const CheckOption& option = {}) noexcept
      : CheckRegistration(site, function, entry, option) {
    arguments_ = arguments;
  }
  /// A table check: one check per row, named "module::function::label".
  CheckRegistration(const CheckSite& site, std::string_view function, std::string_view arguments,
                    const CaseTable& table, const CheckOption& option = {}) noexcept;
  CheckRegistration(const CheckRegistration&) = delete;
  CheckRegistration& operator=(const CheckRegistration&) = delete;

  /// Appends the check's descriptor (name, source path, span and entry), or one per row.
  void append_descriptors(std::vector<CheckDescriptor>& checks) const;
  const CheckRegistration* next() const { return next_; }
  /// The check's name when its body is the function starting at `start` (a table check's
  /// bodies are not named).
  std::optional<std::string> name_of_entry(std::uintptr_t start) const;

 private:
  CheckDescriptor descriptor() const;

  CheckSite site_;
  std::string_view function_;
  std::string_view arguments_;  // the macro's arguments as written, for the span
  CheckFn entry_ = nullptr;
  CheckOption option_{};
  CaseTable table_{};
  const CheckRegistration* next_;
};

}  // namespace checkrun::detail

#endif
