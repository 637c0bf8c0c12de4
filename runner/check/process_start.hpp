// Process start-up of a check program: signals, standard descriptors, main thread, arguments.
#ifndef RUNNER_CHECK_PROCESS_START_HPP
#define RUNNER_CHECK_PROCESS_START_HPP

#include <expected>
#include <span>
#include <string>
#include <vector>

namespace checkrun {

/// Call first thing in main, before anything opens a file. Ignores the broken-pipe signal (so a
/// write to a closed pipe fails instead of ending the process), reopens each of descriptors 0,
/// 1 and 2 that is closed on /dev/null read-write (aborting the process if that fails), and
/// names the calling thread "main".
void start_process();

/// The arguments as texts, program name first; or the first argument that is not well-formed
/// UTF-8. Pure.
std::expected<std::vector<std::string>, std::string> collect_arguments(
    std::span<const char* const> argv);

/// The arguments as texts, program name first. An argument that is not well-formed UTF-8 makes
/// the main thread fail: the result-extraction message with the argument's debug form (bytes
/// outside UTF-8 as \xHH) goes to standard error, and the process ends with status 101.
std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

}  // namespace checkrun

#endif
