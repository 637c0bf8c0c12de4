// The program's registered checks: a list linked through static objects, and its sorted form.
#include "runner/check/registration.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "lib/symbolizer.hpp"
#include "lib/utf8.hpp"
#include "runner/check/failure.hpp"

namespace checkrun {

namespace {

// Constant-initialised, so it is empty before any registration's constructor runs, whatever the
// order in which translation units are initialised.
constinit const detail::CheckRegistration* first_registration = nullptr;

// The length of "CHECKRUN_CHECK(" or "CHECKRUN_CASES(", and ")", around the arguments.
constexpr std::size_t MACRO_TEXT_LENGTH = 16;

// The name of the registered check whose body starts at `start`, if any: looked up only when a
// backtrace is named, so that a run without one pays nothing for it.
std::optional<std::string> registered_check_name(std::uintptr_t start) {
  for (const detail::CheckRegistration* r = first_registration; r != nullptr; r = r->next()) {
    if (std::optional<std::string> name = r->name_of_entry(start)) return name;
  }
  return std::nullopt;
}

// Whether a check's name is text that every report and listing can carry: well-formed UTF-8
// without control characters (C0, DEL, C1), so that no line feed splits a listed line and no
// byte breaks a document.
bool is_text_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Sequence sequence = decode_utf8(name.substr(i));
    if (!sequence.well_formed) return false;
    const char32_t c = sequence.code_point;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    i += sequence.length;
  }
  return true;
}

// Whether a tag is a word: one or more letters, digits, `_` and `-`.
bool is_tag_word(std::string_view tag) {
  return !tag.empty() && std::ranges::all_of(tag, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string position_text(const CheckDescriptor& check) {
  return check.source_path + ":" + std::to_string(check.start_line) + ":" +
         std::to_string(check.start_col);
}

}  // namespace

namespace detail {

CheckRegistration::CheckRegistration(const CheckSite& site, std::string_view function,
                                     CheckFn entry, const CheckOption& option) noexcept
    : site_(site),
      function_(function),
      arguments_(function),
      entry_(entry),
      option_(option),
      next_(first_registration) {
  first_registration = this;
}

CheckRegistration::CheckRegistration(const CheckSite& site, std::string_view function,
                                     std::string_view arguments, const CaseTable& table,
                                     const CheckOption& option) noexcept
    : site_(site),
      function_(function),
      arguments_(arguments),
      option_(option),
      table_(table),
      next_(first_registration) {
  first_registration = this;
}

std::optional<std::string> CheckRegistration::name_of_entry(std::uintptr_t start) const {
  if (entry_ == nullptr || reinterpret_cast<std::uintptr_t>(entry_) != start) return std::nullopt;
  std::string name(site_.module);
  name += "::";
  name += function_;
  return name;
}

void CheckRegistration::append_descriptors(std::vector<CheckDescriptor>& checks) const {
  if (table_.run == nullptr) {
    checks.push_back(descriptor());
    return;
  }
  const std::size_t rows = table_.count();
  for (std::size_t index = 0; index < rows; ++index) {
    CheckDescriptor check = descriptor();
    std::string label = table_.label(index);
    check.name += "::";
    check.name += label.empty() ? std::to_string(index) : label;
    check.case_entry = table_.run;
    check.case_index = index;
    checks.push_back(std::move(check));
  }
}

CheckDescriptor CheckRegistration::descriptor() const {
  CheckDescriptor check;
  check.name.reserve(site_.module.size() + 2 + function_.size());
  check.name += site_.module;
  check.name += "::";
  check.name += function_;
  check.source_path = std::string(site_.pos.path);
  check.start_line = site_.pos.line;
  check.start_col = site_.pos.col;
  check.end_line = site_.pos.line;
  // A compiler that gives no column gives none for the span's end either.
  check.end_col = site_.pos.col == 0 ? 0 : site_.pos.col + MACRO_TEXT_LENGTH + arguments_.size();
  check.entry = entry_;
  check.kind = option_.kind;
  check.ignore = option_.ignore;
  if (option_.ignore && option_.reason != nullptr) check.ignore_message = option_.reason;
  check.tags.reserve(option_.tag_count);
  for (std::size_t i = 0; i < option_.tag_count; ++i)
    check.tags.emplace_back(option_.tags[i] != nullptr ? option_.tags[i] : "");
  return check;
}

}  // namespace detail

std::vector<CheckDescriptor> one_per_site(std::vector<CheckDescriptor> checks) {
  const auto site = [](const CheckDescriptor& c) {
    return std::tie(c.name, c.source_path, c.start_line, c.start_col, c.case_index);
  };
  std::sort(checks.begin(), checks.end(),
            [&](const CheckDescriptor& a, const CheckDescriptor& b) { return site(a) < site(b); });
  checks.erase(std::unique(checks.begin(), checks.end(),
                           [&](const CheckDescriptor& a, const CheckDescriptor& b) {
                             return site(a) == site(b);
                           }),
               checks.end());
  return checks;
}

std::vector<CheckDescriptor> registered_checks() {
  std::vector<CheckDescriptor> checks;
  for (const detail::CheckRegistration* r = first_registration; r != nullptr; r = r->next())
    r->append_descriptors(checks);
  checks = one_per_site(std::move(checks));
  // A backtrace through a check's body names the check, not the function its macro made.
  set_function_namer(registered_check_name);
  return checks;
}

std::expected<std::vector<CheckDescriptor>, std::string> sorted_checks(
    std::vector<CheckDescriptor> checks) {
  // std::string compares its bytes as unsigned char: byte order.
  std::sort(checks.begin(), checks.end(), [](const CheckDescriptor& a, const CheckDescriptor& b) {
    return std::tie(a.name, a.source_path, a.start_line, a.start_col) <
           std::tie(b.name, b.source_path, b.start_line, b.start_col);
  });
  const auto odd = std::find_if(checks.begin(), checks.end(), [](const CheckDescriptor& check) {
    return !is_text_name(check.name);
  });
  if (odd != checks.end()) {
    return std::unexpected("the check at " + position_text(*odd) + " is named " +
                           detail::quoted_text(odd->name) +
                           ", which is not text: a name is UTF-8 without control characters");
  }
  for (const CheckDescriptor& check : checks) {
    if (check.tags.size() > MAX_CHECK_TAGS) {
      return std::unexpected("the check `" + check.name + "` at " + position_text(check) +
                             " carries more than " + std::to_string(MAX_CHECK_TAGS) +
                             " tags, the most a check may carry");
    }
    const auto bad =
        std::ranges::find_if(check.tags, [](const std::string& tag) { return !is_tag_word(tag); });
    if (bad != check.tags.end()) {
      return std::unexpected("the check `" + check.name + "` at " + position_text(check) +
                             " has the tag " + detail::quoted_text(*bad) +
                             ", which is not a word: a tag is letters, digits, `_` and `-`");
    }
  }
  const auto twin = std::adjacent_find(
      checks.begin(), checks.end(),
      [](const CheckDescriptor& a, const CheckDescriptor& b) { return a.name == b.name; });
  if (twin != checks.end()) {
    return std::unexpected("two checks are named `" + twin->name + "`: one at " +
                           position_text(*twin) + ", one at " + position_text(*(twin + 1)));
  }
  return checks;
}

std::vector<CheckDescriptor> program_checks(std::vector<CheckDescriptor> more) {
  std::vector<CheckDescriptor> checks = registered_checks();
  checks.insert(checks.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  auto sorted = sorted_checks(std::move(checks));
  if (!sorted) fail_main(here(), sorted.error());
  return std::move(*sorted);
}

}  // namespace checkrun
