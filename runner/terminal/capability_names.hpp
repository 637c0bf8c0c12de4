// The standard short capability names of compiled terminfo files, in their storage order.
#ifndef RUNNER_TERMINAL_CAPABILITY_NAMES_HPP
#define RUNNER_TERMINAL_CAPABILITY_NAMES_HPP

#include <cstddef>
#include <span>
#include <string_view>

namespace checkrun {

inline constexpr std::size_t BOOLEAN_CAPABILITY_COUNT = 44;
inline constexpr std::size_t NUMBER_CAPABILITY_COUNT = 39;
inline constexpr std::size_t STRING_CAPABILITY_COUNT = 414;

/// Boolean names by position in the booleans section ("bw", "am", ...). Constant data.
std::span<const std::string_view, BOOLEAN_CAPABILITY_COUNT> boolean_capability_names();
/// Number names by position in the numbers section ("cols", "it", ...). Constant data.
std::span<const std::string_view, NUMBER_CAPABILITY_COUNT> number_capability_names();
/// String names by position in the strings section ("cbt", "bel", ...). Constant data.
std::span<const std::string_view, STRING_CAPABILITY_COUNT> string_capability_names();

}  // namespace checkrun

#endif
