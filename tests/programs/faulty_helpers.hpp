// Test doubles of the bake helpers that go wrong on request, to drive the checks into failing.
#ifndef TESTS_PROGRAMS_FAULTY_HELPERS_HPP
#define TESTS_PROGRAMS_FAULTY_HELPERS_HPP

#include <string>

namespace faults {

/// The fault the doubles act out, by name (see faulty_helpers.cpp); empty for none. Set once
/// before any check runs.
void set_active(std::string fault);

}  // namespace faults

#endif
