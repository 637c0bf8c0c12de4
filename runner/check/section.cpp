// Sections: the path of each run of a check's body, and the section line of failure texts.
#include "runner/check/section.hpp"

#include <checkrun/checkrun.hpp>

namespace checkrun {

namespace {

// The sections of the body this thread runs now, if any.
constinit thread_local SectionRuns* active_runs = nullptr;

}  // namespace

SectionRuns::SectionRuns() noexcept : previous_(active_runs) { active_runs = this; }

SectionRuns::~SectionRuns() { active_runs = previous_; }

void SectionRuns::begin_run() noexcept {
  current_ = NONE;
  unwound_ = NONE;
  body_entered_ = false;
  progressed_ = false;
}

bool SectionRuns::more_runs(bool returned) noexcept {
  body_walked_ = body_walked_ || returned;
  if (!progressed_) return false;
  // A run that an exception ended inside a section never reached what follows that section,
  // unless an earlier run did.
  if (unwound_ != NONE && !body_walked_) return true;
  for (const Section& section : sections_) {
    if (section.parent == NONE && !section.finished) return true;
  }
  return false;
}

void SectionRuns::show_unwound_path() noexcept { current_ = unwound_; }

bool SectionRuns::enter(std::string_view name) {
  // Any section reached again means an exception that left one was caught on the way.
  unwound_ = NONE;
  std::size_t index = 0;
  while (index < sections_.size() &&
         (sections_[index].parent != current_ || sections_[index].name != name)) {
    ++index;
  }
  if (index == sections_.size()) sections_.push_back(Section{name, current_, false, false, false});
  bool& entered = current_ == NONE ? body_entered_ : sections_[current_].entered_inner;
  if (entered || sections_[index].finished) return false;
  entered = true;
  sections_[index].entered_inner = false;
  current_ = index;
  return true;
}

void SectionRuns::leave(bool unwinding) noexcept {
  Section& section = sections_[current_];
  bool finished = true;
  if (unwinding && unwound_ == NONE) {
    // The innermost section an exception leaves is finished: the rest of it cannot run.
    unwound_ = current_;
  } else if (unwinding && !section.walked) {
    // An enclosing one that no run has gone through may hold sections after this run's path.
    finished = false;
  } else if (section.entered_inner) {
    for (const Section& inner : sections_) {
      if (inner.parent == current_ && !inner.finished) finished = false;
    }
  }
  if (!unwinding) {
    section.walked = true;
    unwound_ = NONE;
  }
  if (finished) {
    section.finished = true;
    progressed_ = true;
  }
  current_ = section.parent;
}

std::string SectionRuns::path_line() const {
  if (current_ == NONE) return {};
  std::vector<std::string_view> names;
  for (std::size_t index = current_; index != NONE; index = sections_[index].parent) {
    names.push_back(sections_[index].name);
  }
  std::string line = "in section ";
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) line += " / ";
    line += *name;
  }
  line += '\n';
  return line;
}

std::string current_section_line() {
  return active_runs == nullptr ? std::string() : active_runs->path_line();
}

namespace detail {

bool enter_section(std::string_view name) {
  return active_runs == nullptr || active_runs->enter(name);
}

void leave_section(bool unwinding) noexcept {
  if (active_runs != nullptr) active_runs->leave(unwinding);
}

}  // namespace detail

}  // namespace checkrun
