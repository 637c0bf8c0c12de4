// The sections of a check's body: which one each run of the body enters, and the path that a
// failure text names.
#ifndef RUNNER_CHECK_SECTION_HPP
#define RUNNER_CHECK_SECTION_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace checkrun {

/// The sections of one check's body over all its runs, on the thread that runs the body: while
/// it lives, CHECKRUN_SECTION on this thread asks it. Each run enters, at each depth, the first
/// section not yet finished and skips the others, so each run follows one path; a section is
/// finished once every section found inside it is (all of them are known once a run has gone
/// through it to its end), or once a run that entered it entered none inside it, or once an
/// exception left it from within (the rest of it cannot run). A body without sections runs once
/// and this allocates nothing.
class SectionRuns {
 public:
  SectionRuns() noexcept;
  ~SectionRuns();
  SectionRuns(const SectionRuns&) = delete;
  SectionRuns& operator=(const SectionRuns&) = delete;

  /// Starts a run of the body: no section entered yet.
  void begin_run() noexcept;
  /// After a run, `returned` when the body came back: whether the body is to run again, for a
  /// section not yet finished or, after a run that an exception ended inside a section, for any
  /// that no run has reached yet. A run that finished no section (one that failed before its
  /// first section, say) ends them, so that a body that never reaches its sections again does
  /// not run forever.
  bool more_runs(bool returned) noexcept;
  /// Takes the path that the last exception left from as the current one, so that the failure
  /// text of an exception that escaped the body names its section; begin_run undoes it.
  void show_unwound_path() noexcept;

  /// For the CHECKRUN_SECTION plumbing (detail/section.hpp).
  bool enter(std::string_view name);
  void leave(bool unwinding) noexcept;
  /// "in section a / b\n", outermost first, for the sections entered now; empty outside any.
  std::string path_line() const;

 private:
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  struct Section {
    std::string_view name;
    std::size_t parent;  // NONE: directly in the body
    bool finished;
    bool entered_inner;  // this run entered a section inside it
    bool walked;         // a run went through it to its end: every section inside it is known
  };

  std::vector<Section> sections_;
  std::size_t current_ = NONE;  // the innermost section entered, NONE: none
  std::size_t unwound_ = NONE;  // the innermost section an exception is leaving
  bool body_entered_ = false;   // this run entered a section directly in the body
  bool body_walked_ = false;    // a run came back from the body: every section in it is known
  bool progressed_ = false;     // this run finished a section
  SectionRuns* previous_;
};

/// The section line of the calling thread's current sections (SectionRuns::path_line), empty when
/// the thread runs no check's body or is in no section.
std::string current_section_line();

}  // namespace checkrun

#endif
