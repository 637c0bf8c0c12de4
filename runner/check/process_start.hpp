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

}  // namespace checkrun

#endif
