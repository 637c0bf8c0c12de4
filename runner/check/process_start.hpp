// Process start-up of a check program: signals, standard descriptors, main thread, arguments.
#ifndef RUNNER_CHECK_PROCESS_START_HPP
#define RUNNER_CHECK_PROCESS_START_HPP

#include <expected>
#include <span>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace checkrun {

/// The arguments as texts, program name first; or the first argument that is not well-formed
/// UTF-8. Pure.
std::expected<std::vector<std::string>, std::string> collect_arguments(
    std::span<const char* const> argv);

/// Whether the calling process is a child that a check forked, not the process the program
/// started as: the runner's report, its capture and its crash handling are the parent's there.
/// Safe in a signal handler.
bool in_forked_child() noexcept;

}  // namespace checkrun

#endif
