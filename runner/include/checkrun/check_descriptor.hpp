// One check as the runner is handed it: its name, source span, flags and entry function.
#ifndef CHECKRUN_CHECK_DESCRIPTOR_HPP
#define CHECKRUN_CHECK_DESCRIPTOR_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace checkrun {

/// The category of a check; it picks the time limits and the JUnit class name.
enum class CheckKind { Unit, Integration, Documentation, Unknown };

/// Whether a check passes by failing.
enum class ShouldFail { No, Yes, YesWithMessage };

/// A check's entry: passes by returning, fails through a step.
using CheckFn = void (*)();

/// The entry of a table check's rows: called with the row's index.
using CaseFn = void (*)(std::size_t index);

/// A registered check. Plain value; the runner works on its own copies.
struct CheckDescriptor {
  std::string name{};                           ///< full name, "module::function"
  bool ignore = false;                          ///< skipped unless ignored checks are asked for
  std::optional<std::string> ignore_message{};  ///< reason shown when skipped
  std::string source_path{};  ///< file holding the check, relative to the source tree
  std::size_t start_line = 0;
  std::size_t start_col = 0;
  std::size_t end_line = 0;
  std::size_t end_col = 0;
  ShouldFail should_fail = ShouldFail::No;
  std::string should_fail_message{};  ///< text the failure must contain, for YesWithMessage
  bool bench = false;                 ///< a benchmark; without --bench it is run as a plain check
  CheckKind kind = CheckKind::Unknown;
  CheckFn entry = nullptr;
  CaseFn case_entry = nullptr;  ///< a row of a table check: called with case_index, not entry
  std::size_t case_index = 0;
  std::vector<std::string> tags{};  ///< words that `@tag` selects and CTest takes as labels
};

/// Whether two descriptors are the same in every field.
inline bool operator==(const CheckDescriptor& a, const CheckDescriptor& b) {
  return a.name == b.name && a.ignore == b.ignore && a.ignore_message == b.ignore_message &&
         a.source_path == b.source_path && a.start_line == b.start_line &&
         a.start_col == b.start_col && a.end_line == b.end_line && a.end_col == b.end_col &&
         a.should_fail == b.should_fail && a.should_fail_message == b.should_fail_message &&
         a.bench == b.bench && a.kind == b.kind && a.entry == b.entry &&
         a.case_entry == b.case_entry && a.case_index == b.case_index && a.tags == b.tags;
}
inline bool operator!=(const CheckDescriptor& a, const CheckDescriptor& b) { return !(a == b); }

}  // namespace checkrun

#endif
