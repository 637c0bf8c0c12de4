// The runner's public header: everything a program of checks needs.
//
// A check is one block; a program of checks links checkrun::checkrun_main and has no main:
//
//   #include "runner/checkrun.hpp"
//
//   CHECKRUN_CHECK(adds_up) {
//     CHECKRUN_EQ(1 + 1, 2);
//     CHECKRUN_TRUE(std::string("ab").starts_with("a"));
//   }
//
// The check is named after its file and identifier ("math::adds_up" in math.cpp; see
// runner/check/registration.hpp), and failures name the line and column of the step that failed,
// relative to the project's source root. Steps: CHECKRUN_TRUE, CHECKRUN_EQ, _NE, _LT, _LE, _GT,
// _GE, CHECKRUN_NEAR, CHECKRUN_THROWS and CHECKRUN_NO_THROW (runner/check/check.hpp), and
// checkrun::check_value and check_some, which take the value out of a std::expected or a
// std::optional.
//
// A program may also write its own main and registry, with explicit positions:
//
//   void adds_up() { checkrun::check_eq(1 + 1, 2, checkrun::here()); }
//
//   int main(int argc, char** argv) {
//     checkrun::start_process();
//     std::vector<checkrun::CheckDescriptor> checks(1);
//     checks[0].name = "demo::adds_up";
//     checks[0].entry = adds_up;
//     checkrun::run_main(checkrun::utf8_arguments(argc, argv),
//                        checkrun::program_checks(std::move(checks)));
//   }
//
// program_checks adds the CHECKRUN_CHECKs of the program and sorts all of them by name; a
// registry handed to run_main directly must already list its checks in ascending byte order of
// their names. A check passes by returning and fails through the check steps; what it prints
// with checkrun::print, checkrun::eprint or std::cout is captured per check.
#ifndef RUNNER_CHECKRUN_HPP
#define RUNNER_CHECKRUN_HPP

#include "runner/check/capture.hpp"
#include "runner/check/check.hpp"
#include "runner/check/check_descriptor.hpp"
#include "runner/check/debug_form.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_start.hpp"
#include "runner/check/registration.hpp"
#include "runner/run/runner_main.hpp"

#endif
