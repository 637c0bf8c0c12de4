// Tests of checks with fixtures: when the set-up, the body and the tear-down run, and how each of
// them ending makes the check's outcome.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <checkrun/checkrun.hpp>

#include "runner/check/capture.hpp"
#include "runner/run/execution.hpp"

namespace checkrun {
namespace {

using Kind = CheckOutcome::Kind;

// What the set-ups, bodies and tear-downs did; "|" ends a tear-down.
std::string trace;

// The check's body uses count as if it were its own member, and the trace shows one set-up and one
// tear-down around each run of the body.
struct Traced {
  Traced() { trace += "set-up "; }
  ~Traced() { trace += "tear-down|"; }
  // Starts at 0 in each new fixture, so a body that increments it first traces "body1". A fixture
  // reused across section runs would trace "body2" in the second.
  int count = 0;
};

struct FailsToSetUp {
  FailsToSetUp() {
    trace += "set-up ";
    // The failed step leaves the constructor early. C++ runs no destructor for an object whose
    // constructor did not finish, so the expected trace is just "set-up ", with neither body nor
    // tear-down.
    CHECKRUN_TRUE(false);
  }
  ~FailsToSetUp() { trace += "tear-down|"; }
};

struct ThrowsInSetUp {
  // Throws before anything is traced, hence the empty trace expected for this check.
  ThrowsInSetUp() { throw std::runtime_error("no socket"); }
};

struct SkipsInSetUp {
  SkipsInSetUp() { skip("no device"); }
};

// Every step kind that stops a check, failing in the tear-down: each writes its text and the
// tear-down goes on to its end.
struct FailsToTearDown {
  // A destructor is noexcept by default, so an exception leaving it would end the whole process.
  // The steps here must therefore report their failure and return, which the final trace proves.
  ~FailsToTearDown() {
    CHECKRUN_EQ(1, 2);
    CHECKRUN_TRUE(false);
    // The statement throws nothing, so the expected exception is missing and the step fails.
    CHECKRUN_THROWS((void)0, std::logic_error);
    CHECKRUN_NO_THROW(throw std::logic_error("late"));
    check_eq(3, 4);
    trace += "tear-down|";
  }
};

CHECKRUN_CHECK_WITH(Traced, passes) {
  ++count;
  trace += "body" + std::to_string(count) + " ";
}

CHECKRUN_CHECK_WITH(Traced, body_fails) {
  trace += "body ";
  // Fails because count is still 0. That "after " is absent from the expected trace shows that the
  // step stopped the body.
  CHECKRUN_EQ(count, 1);
  trace += "after ";
}

CHECKRUN_CHECK_WITH(Traced, body_throws) {
  trace += "body ";
  throw std::runtime_error("lost");
}

CHECKRUN_CHECK_WITH(Traced, sections) {
  ++count;
  trace += "body" + std::to_string(count) + " ";
  // The body runs once per section, each time on a new fixture: the first run enters only a, the
  // second only b.
  CHECKRUN_SECTION(a) { trace += "a "; }
  CHECKRUN_SECTION(b) { trace += "b "; }
}

CHECKRUN_CHECK_WITH(Traced, skips_in_body) {
  trace += "body ";
  skip("later");
}

CHECKRUN_CHECK_WITH(FailsToSetUp, set_up_fails) { trace += "body "; }
CHECKRUN_CHECK_WITH(ThrowsInSetUp, set_up_throws) { trace += "body "; }
CHECKRUN_CHECK_WITH(SkipsInSetUp, set_up_skips) { trace += "body "; }
CHECKRUN_CHECK_WITH(FailsToTearDown, tear_down_fails) { trace += "body "; }
// The body's failure does not hide those of the tear-down: 1 from the body plus 5 from the
// destructor give the 6 texts expected.
CHECKRUN_CHECK_WITH(FailsToTearDown, both_fail) {
  trace += "body ";
  CHECKRUN_TRUE(false);
}

struct Case {
  const char* label;
  CheckFn entry;
  Kind kind;
  const char* trace;
  // How many times ") failed at " must occur in the captured output; skips and passes expect 0.
  std::size_t failure_texts;
};

const Case CASES[] = {
    {"passes", checkrun_check_passes, Kind::Passed, "set-up body1 tear-down|", 0},
    {"body_fails", checkrun_check_body_fails, Kind::Failed, "set-up body tear-down|", 1},
    {"body_throws", checkrun_check_body_throws, Kind::Failed, "set-up body tear-down|", 1},
    {"sections", checkrun_check_sections, Kind::Passed,
     "set-up body1 a tear-down|set-up body1 b tear-down|", 0},
    {"skips_in_body", checkrun_check_skips_in_body, Kind::Ignored, "set-up body tear-down|", 0},
    {"set_up_fails", checkrun_check_set_up_fails, Kind::Failed, "set-up ", 1},
    {"set_up_throws", checkrun_check_set_up_throws, Kind::Failed, "", 1},
    {"set_up_skips", checkrun_check_set_up_skips, Kind::Ignored, "", 0},
    {"tear_down_fails", checkrun_check_tear_down_fails, Kind::Failed, "body tear-down|", 5},
    {"both_fail", checkrun_check_both_fail, Kind::Failed, "body tear-down|", 6},
};

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  // Resumes one character after the last match's start, so overlapping matches would count too.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

TEST(Fixtures, SetUpBodyAndTearDownMakeTheCheck) {
  // The failure texts are counted in result.captured, so capture is installed before the first
  // check runs.
  install_stream_capture();
  std::uint64_t id = 1;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.label);
    // All the checks append to the same global, so what the previous case left must go first.
    trace.clear();
    CheckDescriptor check;
    check.name = std::string("fixtures::") + c.label;
    check.source_path = "tests/run/fixture_test.cpp";
    check.start_line = 1;
    check.entry = c.entry;
    // The result refers to its descriptor by pointer, so check has to live as long as result is
    // used.
    const CompletedCheck result = run_check(id++, check, CheckRunSettings{}, nullptr);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(result.outcome.kind, c.kind);
    EXPECT_EQ(count_of(result.captured, ") failed at "), c.failure_texts) << result.captured;
    // A tear-down's failures leave nothing of the tear-down behind on the thread.
    EXPECT_FALSE(detail::in_tear_down());
  }
}

TEST(Fixtures, AStepOutsideATearDownStillStops) {
  detail::enter_tear_down();
  // Entering twice and leaving once must still count as inside: the state nests, and only the last
  // leave ends it.
  detail::enter_tear_down();
  detail::leave_tear_down();
  EXPECT_TRUE(detail::in_tear_down());
  detail::leave_tear_down();
  EXPECT_FALSE(detail::in_tear_down());
  // With every tear-down left, a stopping failure throws again instead of returning to its caller.
  EXPECT_THROW(detail::fail_step(SourcePos{"f.cpp", 1, 1}, "x", detail::OnFailure::Stop),
               detail::CheckFailure);
}

}  // namespace
}  // namespace checkrun
