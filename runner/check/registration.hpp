// The checks a program defined with CHECKRUN_CHECK, and the order the runner takes checks in.
#ifndef RUNNER_CHECK_REGISTRATION_HPP
#define RUNNER_CHECK_REGISTRATION_HPP

#include <expected>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace checkrun {

/// The checks of this program defined with CHECKRUN_CHECK, each once, in no particular order.
std::vector<CheckDescriptor> registered_checks();

/// `checks` with one of each set that share their name, position and row: the registrations that
/// one check in a header makes in each source file that includes it.
std::vector<CheckDescriptor> one_per_site(std::vector<CheckDescriptor> checks);

/// `checks` in ascending byte order of their names (equal names by position); or a message: when
/// a name is not text (not well-formed UTF-8, or holding a control character), naming the
/// check's position and its name's debug form; when two share a name, naming it and both
/// positions.
std::expected<std::vector<CheckDescriptor>, std::string> sorted_checks(
    std::vector<CheckDescriptor> checks);

}  // namespace checkrun

#endif
