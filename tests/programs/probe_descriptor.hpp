// The descriptor of one check of a probe program: `module::name`, its span on one line starting
// at column 6 (after "void "), as the probes' own functions are written.
#ifndef TESTS_PROGRAMS_PROBE_DESCRIPTOR_HPP
#define TESTS_PROGRAMS_PROBE_DESCRIPTOR_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include <checkrun/checkrun.hpp>

namespace probes {

inline checkrun::CheckDescriptor descriptor(std::string_view module, std::string_view name,
                                            std::string_view path, std::size_t line,
                                            checkrun::CheckFn entry) {
  checkrun::CheckDescriptor d;
  d.name = std::string(module) + "::" + std::string(name);
  d.source_path = std::string(path);
  d.start_line = line;
  d.start_col = 6;
  d.end_line = line;
  d.end_col = 6 + name.size();
  d.entry = entry;
  return d;
}

}  // namespace probes

#endif
