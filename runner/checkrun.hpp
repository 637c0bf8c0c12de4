// The runner's public header: everything a program needs to run a registry of checks of its own.
//
//   #include "runner/checkrun.hpp"
//
//   void adds_up() { checkrun::check_eq(1 + 1, 2, checkrun::here()); }
//
//   int main(int argc, char** argv) {
//     checkrun::start_process();
//     std::vector<checkrun::CheckDescriptor> checks(1);
//     checks[0].name = "demo::adds_up";
//     checks[0].entry = adds_up;
//     checkrun::run_main(checkrun::utf8_arguments(argc, argv), std::move(checks));
//   }
//
// checkrun::here() is the position of its call, with the path relative to CHECKRUN_SOURCE_ROOT
// when the build defines it (as a text ending in "/").
// A registry lists its checks in ascending byte order of their names; the runner relies on it.
// A check passes by returning and fails through the check steps of runner/check/check.hpp; what it
// prints with checkrun::print, checkrun::eprint or std::cout is captured per check.
#ifndef RUNNER_CHECKRUN_HPP
#define RUNNER_CHECKRUN_HPP

#include "runner/check/capture.hpp"
#include "runner/check/check.hpp"
#include "runner/check/check_descriptor.hpp"
#include "runner/check/process_start.hpp"
#include "runner/check/debug_form.hpp"
#include "runner/check/failure.hpp"
#include "runner/run/runner_main.hpp"

#endif
