// The standard failure messages of the check facility.
#include <cxxabi.h>

#include <algorithm>
#include <cmath>

#include <checkrun/checkrun.hpp>

#include "runner/check/failure.hpp"

namespace checkrun::detail {

namespace {

/// ": {message}" when a message was given, else nothing.
std::string message_suffix(StepMessage message) {
  if (!message) return {};
  std::string out = ": ";
  out += *message;
  return out;
}

// What the statement threw, for a failure message; thread cancellation is let through.
std::string thrown_text() {
  try {
    // Rethrowing is how the exception in flight gets a type to match on, so this must run while a
    // handler is active: a bare throw with no current exception ends the process through
    // std::terminate.
    throw;
  } catch (abi::__forced_unwind&) {
    // A handler that swallowed the forced unwind would make the C library abort the process, so it
    // goes on unwinding and no failure text is made.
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

// With op "==", left "1", right "2" and extra "sizes", the first line reads "assertion `left ==
// right` failed: sizes"; the values follow on their own lines, " right" padded by one more space
// so that the colons line up.
std::string comparison_message(std::string_view op, std::string_view left, std::string_view right,
                               StepMessage extra) {
  std::string out = "assertion `left ";
  out += op;
  out += " right` failed";
  out += message_suffix(extra);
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

void check_true(bool condition, std::string_view condition_text, const SourcePos& pos,
                StepMessage message, OnFailure on_failure) {
  // A step that holds leaves before any text is built.
  if (condition) return;
  std::string text = "assertion failed: ";
  text += condition_text;
  text += message_suffix(message);
  fail_step(pos, text, on_failure);
}

bool values_near(double left, double right, double abs_tol, double rel_tol) {
  // Equal infinities must pass here: their difference is NaN, which the comparison below would
  // reject.
  if (left == right) return true;
  const double difference = std::fabs(left - right);
  // The looser tolerance wins. For 100 and 101 with abs_tol 0.5 and rel_tol 0.01 it is max(0.5,
  // 1.01) = 1.01, so a difference of 1 is near.
  const double tolerance = std::max(abs_tol, rel_tol * std::max(std::fabs(left), std::fabs(right)));
  // A NaN anywhere makes the comparison false.
  return difference <= tolerance;
}

void check_near(double left, double right, double abs_tol, double rel_tol, const SourcePos& pos,
                StepMessage message, OnFailure on_failure) {
  if (values_near(left, right, abs_tol, rel_tol)) return;
  // Repeats the formula of values_near; change both together, or the message reports a tolerance
  // that was not the one applied.
  const double tolerance = std::max(abs_tol, rel_tol * std::max(std::fabs(left), std::fabs(right)));
  std::string extra;
  if (message) {
    extra += *message;
    extra += ": ";
  }
  // The caller's message, if given, comes before the difference, and both go into the extra slot
  // of comparison_message.
  extra += "difference " + float_text(std::fabs(left - right)) + " exceeds tolerance " +
           float_text(tolerance);
  fail_step(pos, comparison_message("near", debug_text(left), debug_text(right), extra),
            on_failure);
}

void fail_threw_nothing(std::string_view statement, std::string_view type, const SourcePos& pos,
                        StepMessage message) {
  fail_step(pos, expected_to_throw(statement, type) + "nothing" + message_suffix(message),
            OnFailure::Stop);
}

void fail_threw_other(std::string_view statement, std::string_view type, const SourcePos& pos,
                      StepMessage message) {
  // On thread cancellation thrown_text leaves by throwing, so fail_step is never reached and no
  // failure is reported.
  fail_step(pos, expected_to_throw(statement, type) + thrown_text() + message_suffix(message),
            OnFailure::Stop);
}

void fail_threw(std::string_view statement, const SourcePos& pos, StepMessage message) {
  std::string text = "expected `";
  text += statement;
  text += "` not to throw, but it threw ";
  text += thrown_text();
  text += message_suffix(message);
  fail_step(pos, text, OnFailure::Stop);
}

void fail_threw_nothing_at_all(std::string_view statement, const SourcePos& pos,
                               StepMessage message) {
  std::string text = "expected `";
  text += statement;
  text += "` to throw, but it threw nothing";
  text += message_suffix(message);
  fail_step(pos, text, OnFailure::Stop);
}

void fail_threw_other_text(std::string_view statement, std::string_view type,
                           std::string_view expected, std::string_view actual, const SourcePos& pos,
                           StepMessage message) {
  std::string text = "expected `";
  text += statement;
  text += "` to throw `";
  text += type;
  // Both what() texts come in as arguments, so unlike fail_threw_other this needs no exception in
  // flight.
  text +=
      "` whose what() is " + quoted_text(expected) + ", but its what() is " + quoted_text(actual);
  text += message_suffix(message);
  fail_step(pos, text, OnFailure::Stop);
}

}  // namespace checkrun::detail
