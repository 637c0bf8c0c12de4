// Tests of sections: which sections each run of a check's body enters, how the runs' results
// make the check's, and the section line of failure texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include <checkrun/checkrun.hpp>

#include "runner/check/capture.hpp"
#include "runner/run/execution.hpp"

namespace checkrun {
namespace {

using Kind = CheckOutcome::Kind;

// What the bodies did, run after run; "|" ends a run.
std::string trace;
int body_runs = 0;

void fail_here() { detail::fail_check(SourcePos{"tests/run/sections_test.cpp", 9, 4}, "boom"); }
void note_here() { detail::note_failure(SourcePos{"tests/run/sections_test.cpp", 9, 5}, "noted"); }

void no_sections() { trace += "body|"; }

void nested() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    trace += "a ";
    CHECKRUN_SECTION(a1) { trace += "a1 "; }
    trace += "mid ";
    CHECKRUN_SECTION(a2) {
      trace += "a2 ";
      CHECKRUN_SECTION(deep) { trace += "deep "; }
    }
  }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

void failing_leaf() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    CHECKRUN_SECTION(a1) {
      trace += "a1 ";
      fail_here();
    }
    CHECKRUN_SECTION(a2) { trace += "a2 "; }
  }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

// A failure in a section after an inner one ends that section: the inner one after it never
// runs, the sections after it do.
void fails_between_inner_sections() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    CHECKRUN_SECTION(a1) { trace += "a1 "; }
    fail_here();
    CHECKRUN_SECTION(a2) { trace += "a2 "; }
  }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

// A failure in the last inner section of one that an earlier run went through: the runs go on
// with the next section, with no run of the enclosing one alone.
void fails_in_last_inner_section() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    trace += "a ";
    CHECKRUN_SECTION(a1) { trace += "a1 "; }
    CHECKRUN_SECTION(a2) {
      trace += "a2 ";
      fail_here();
    }
  }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

// An exception out of a section no run has gone through: one more run looks for what follows.
void throwing_leaf() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    CHECKRUN_SECTION(a1) {
      trace += "a1 ";
      throw std::runtime_error("bad thing");
    }
  }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

void going_on_leaf() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    trace += "a ";
    note_here();
  }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

// A failure outside any section, after them: each run fails, and every section still runs.
void fails_after_sections() {
  trace += "top ";
  CHECKRUN_SECTION(a) { trace += "a "; }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
  fail_here();
}

// A body that fails before its sections from its second run on: no run reaches them again, so
// the runs end.
void fails_before_sections_later() {
  trace += "top ";
  if (++body_runs > 1) {
    trace += "|";
    fail_here();
  }
  CHECKRUN_SECTION(a) { trace += "a "; }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "end|";
}

// A caught exception that left a section finishes it; the sections after it still run.
void catches_a_section_exception() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    try {
      CHECKRUN_SECTION(a1) {
        trace += "a1 ";
        throw std::runtime_error("caught");
      }
    } catch (const std::runtime_error&) {
      trace += "caught ";
    }
    CHECKRUN_SECTION(a2) { trace += "a2 "; }
  }
  trace += "end|";
}

// On a thread the check starts, sections are plain blocks: each runs, once.
void sections_on_a_started_thread() {
  trace += "top ";
  std::thread child = start_thread([] {
    CHECKRUN_SECTION(x) { trace += "x "; }
    CHECKRUN_SECTION(y) { trace += "y "; }
  });
  child.join();
  trace += "end|";
}

// The sections of a table check run for each row.
void row_sections(std::size_t row) {
  trace += "row" + std::to_string(row) + " ";
  CHECKRUN_SECTION(a) { trace += "a "; }
  CHECKRUN_SECTION(b) { trace += "b "; }
  trace += "|";
}

// A skip in a section stops the check: no later section runs, and the check is skipped; after a
// failed run it stays failed.
void skips_in_a_section() {
  trace += "top ";
  CHECKRUN_SECTION(a) { trace += "a "; }
  CHECKRUN_SECTION(b) {
    trace += "b ";
    checkrun::skip("no device");
  }
  CHECKRUN_SECTION(c) { trace += "c "; }
  trace += "end|";
}

void skips_after_a_failed_section() {
  trace += "top ";
  CHECKRUN_SECTION(a) {
    trace += "a ";
    fail_here();
  }
  CHECKRUN_SECTION(b) {
    trace += "b ";
    checkrun::skip("no device");
  }
  trace += "end|";
}

struct Case {
  const char* label;
  CheckFn entry;
  Kind kind;
  const char* trace;
  int section_lines;  // failure texts with a section line
};

const Case CASES[] = {
    {"no_sections", no_sections, Kind::Passed, "body|", 0},
    {"nested", nested, Kind::Passed, "top a a1 mid end|top a mid a2 deep end|top b end|", 0},
    {"failing_leaf", failing_leaf, Kind::Failed, "top a1 top a2 end|top b end|", 1},
    {"fails_between_inner_sections", fails_between_inner_sections, Kind::Failed,
     "top a1 top b end|", 1},
    {"fails_in_last_inner_section", fails_in_last_inner_section, Kind::Failed,
     "top a a1 end|top a a2 top b end|", 1},
    {"throwing_leaf", throwing_leaf, Kind::Failed, "top a1 top end|top b end|", 1},
    {"going_on_leaf", going_on_leaf, Kind::Failed, "top a end|top b end|", 1},
    {"fails_after_sections", fails_after_sections, Kind::Failed, "top a end|top b end|", 0},
    {"fails_before_sections_later", fails_before_sections_later, Kind::Failed, "top a end|top |",
     0},
    {"catches_a_section_exception", catches_a_section_exception, Kind::Passed,
     "top a1 caught end|top a2 end|", 0},
    {"sections_on_a_started_thread", sections_on_a_started_thread, Kind::Passed, "top x y end|", 0},
    {"skips_in_a_section", skips_in_a_section, Kind::Ignored, "top a end|top b ", 0},
    {"skips_after_a_failed_section", skips_after_a_failed_section, Kind::Failed, "top a top b ", 1},
};

CheckDescriptor descriptor(const std::string& name, CheckFn entry) {
  CheckDescriptor d;
  d.name = "sections::" + name;
  d.source_path = "tests/run/sections_test.cpp";
  d.start_line = 3;
  d.start_col = 8;
  d.entry = entry;
  return d;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

class Sections : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_stream_capture(); }
  void SetUp() override {
    trace.clear();
    body_runs = 0;
  }
};

TEST_F(Sections, EachRunEntersOnePathAndTheRunsMakeTheCheck) {
  std::uint64_t id = 1;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.label);
    trace.clear();
    body_runs = 0;
    const CheckDescriptor check = descriptor(c.label, c.entry);
    const CompletedCheck result = run_check(id++, check, CheckRunSettings{}, nullptr);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(result.outcome.kind, c.kind);
    EXPECT_EQ(count_of(result.captured, "\nin section "), static_cast<std::size_t>(c.section_lines))
        << result.captured;
  }
}

TEST_F(Sections, FailureTextsNameTheirSectionPathAfterTheMessage) {
  const CheckDescriptor leaf = descriptor("failing_leaf", failing_leaf);
  std::string captured = run_check(20, leaf, CheckRunSettings{}, nullptr).captured;
  EXPECT_NE(
      captured.find(") failed at tests/run/sections_test.cpp:9:4:\nboom\nin section a / a1\n"),
      std::string::npos)
      << captured;

  const CheckDescriptor thrown = descriptor("throwing_leaf", throwing_leaf);
  captured = run_check(21, thrown, CheckRunSettings{}, nullptr).captured;
  EXPECT_NE(captured.find(") failed at tests/run/sections_test.cpp:3:8:\ncheck threw an exception "
                          "of type `std::runtime_error`: bad thing\nin section a / a1\n"),
            std::string::npos)
      << captured;

  // Outside sections the text is as it always was.
  const CheckDescriptor after = descriptor("fails_after_sections", fails_after_sections);
  captured = run_check(22, after, CheckRunSettings{}, nullptr).captured;
  EXPECT_EQ(count_of(captured, ":9:4:\nboom\n"), 2u) << captured;
  EXPECT_EQ(captured.find("in section"), std::string::npos) << captured;
}

TEST_F(Sections, TableRowsRunTheirSectionsEach) {
  for (std::size_t row = 0; row < 2; ++row) {
    CheckDescriptor check = descriptor("rows", nullptr);
    check.case_entry = row_sections;
    check.case_index = row;
    EXPECT_EQ(run_check(30 + row, check, CheckRunSettings{}, nullptr).outcome.kind, Kind::Passed);
  }
  EXPECT_EQ(trace, "row0 a |row0 b |row1 a |row1 b |");
}

}  // namespace
}  // namespace checkrun
