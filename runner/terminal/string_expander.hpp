// Expansion of terminfo parameterized strings and removal of padding from the result.
#ifndef RUNNER_TERMINAL_STRING_EXPANDER_HPP
#define RUNNER_TERMINAL_STRING_EXPANDER_HPP

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace checkrun {

/// A parameter, a stack value or a variable: a number or a string.
using TerminfoValue = std::variant<std::int32_t, std::string>;

/// The variables A to Z, which keep their values from one expansion to the next for as long as
/// the caller keeps this value. They start as the number 0.
struct StaticVariables {
  std::array<TerminfoValue, 26> values{};
};

/// Expands `capability` with up to nine parameters (missing ones are the number 0), to the
/// bytes the system's terminal library gives for every string its compiler accepts.
///
/// Operators: %% %c %s; %[[:]flags][width[.precision]][doxXs] as in printf, flags - + # space
/// and 0; a width or precision above 10000 makes the value be written plain, without flags,
/// width or precision; %p1..%p9; %Pa..%Pz and %ga..%gz (variables of this expansion, starting
/// at 0); %PA..%PZ and %gA..%gZ (`statics`); %'c'; %{nn} (decimal, at most 2147483647); %l;
/// %+ %- %* %/ %m %& %| %^ %= %> %< %A %O (binary, in postfix order: the value pushed first is
/// the left operand); %! %~; %i (adds 1 to parameters 1 and 2 when they are numbers);
/// %? %t %e %;. Arithmetic is on 32-bit signed numbers and wraps around.
///
/// Run-time conditions are no faults: division or remainder by zero gives 0; popping an empty
/// stack gives the number 0 (the empty string for %s and %l); the stack holds 20 values and a
/// value pushed onto a full stack is dropped; a conditional still open at the end of the string
/// ends there. %c writes the number's low byte, except that 0 is written as the byte 0x80
/// and any other number with a low byte of 0 ends the expansion there (the result is a string
/// that a NUL would end).
///
/// The whole string is checked before anything is run, so a fault in a branch that is not
/// taken still fails. Fails with a lower-case text naming the fault and its byte offset: an
/// unknown operator, a malformed operand, %t %e %; outside a conditional, a string where a
/// number is needed or the reverse, more than nine parameters.
std::expected<std::string, std::string> expand_parameterized(std::string_view capability,
                                                             std::span<const TerminfoValue> params,
                                                             StaticVariables& statics);

/// As above with static variables that live for this one expansion.
std::expected<std::string, std::string> expand_parameterized(std::string_view capability,
                                                             std::span<const TerminfoValue> params);

/// Removes every padding instruction: "$<", a delay of digits with at most one decimal
/// place, optionally "*" and "/" (each at most once, in either order), and ">". A "$<" that
/// does not start such an instruction stays as it is.
std::string remove_padding(std::string_view sequence);

}  // namespace checkrun

#endif
