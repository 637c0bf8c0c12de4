// The standard failure messages of the check facility.
#include "runner/check/check.hpp"

namespace checkrun {

std::string comparison_message(std::string_view op, std::string_view left, std::string_view right,
                               std::optional<std::string_view> extra) {
  std::string out = "assertion `left ";
  out += op;
  out += " right` failed";
  if (extra) {
    out += ": ";
    out += *extra;
  }
  out += "\n  left: ";
  out += left;
  out += "\n right: ";
  out += right;
  return out;
}

std::string result_extraction_message(std::string_view error) {
  std::string out(RESULT_EXTRACTION_TEXT);
  out += ": ";
  out += error;
  return out;
}

void check_true(bool condition, std::string_view condition_text, const SourcePos& pos) {
  if (condition) return;
  std::string message = "assertion failed: ";
  message += condition_text;
  fail_check(pos, message);
}

}  // namespace checkrun
