// The standard failure messages of the check facility.
#include "runner/check/check.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>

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

bool values_near(double left, double right, double abs_tol, double rel_tol) {
  if (left == right) return true;
  const double difference = std::fabs(left - right);
  const double tolerance = std::max(abs_tol, rel_tol * std::max(std::fabs(left), std::fabs(right)));
  // A NaN anywhere makes the comparison false.
  return difference <= tolerance;
}

void check_near(double left, double right, double abs_tol, double rel_tol, CallSite site) {
  if (values_near(left, right, abs_tol, rel_tol)) return;
  const double tolerance = std::max(abs_tol, rel_tol * std::max(std::fabs(left), std::fabs(right)));
  const std::string extra = "difference " + float_text(std::fabs(left - right)) +
                            " exceeds tolerance " + float_text(tolerance);
  fail_check(site.pos, comparison_message("near", debug_text(left), debug_text(right), extra));
}

namespace detail {

namespace {

// What the statement threw, for a failure message; thread cancellation is let through.
std::string thrown_text() {
  try {
    throw;
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return current_exception_text();
  }
}

// "expected `STATEMENT` to throw `TYPE`, but it threw ", completed by what it threw.
std::string expected_to_throw(std::string_view statement, std::string_view type) {
  std::string message = "expected `";
  message += statement;
  message += "` to throw `";
  message += type;
  message += "`, but it threw ";
  return message;
}

}  // namespace

void fail_threw_nothing(std::string_view statement, std::string_view type, const SourcePos& pos) {
  fail_check(pos, expected_to_throw(statement, type) + "nothing");
}

void fail_threw_other(std::string_view statement, std::string_view type, const SourcePos& pos) {
  fail_check(pos, expected_to_throw(statement, type) + thrown_text());
}

void fail_threw(std::string_view statement, const SourcePos& pos) {
  std::string message = "expected `";
  message += statement;
  message += "` not to throw, but it threw ";
  message += thrown_text();
  fail_check(pos, message);
}

}  // namespace detail

}  // namespace checkrun
