// Tests of parameterized-string expansion, operator by operator and fault by fault, and padding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/terminal/string_expander.hpp"

namespace checkrun {
namespace {

// Runs the string expander and the padding remover over tables of input and expected result. Each
// row of the expansion tables holds a capability string and its parameters, with either the exact
// output or the exact error text, and one loop feeds the rows to expand_parameterized. Those rows
// pass no variable store, so upper-case variables start from 0 in each of them; the persistence
// test passes one StaticVariables through successive calls, where order matters. A new operator or
// fault usually needs just one more row.
struct ExpandCase {
  std::string capability;
  std::vector<TerminfoValue> params;
  std::string want;
};

// Builds a string parameter, so that it stands apart from the bare integers that make number
// parameters in the tables.
TerminfoValue s(std::string text) { return TerminfoValue(std::move(text)); }

// One or more cases per operator; numbers are written in the cases as they go on the stack.
TEST(ExpandParameterized, OperatorTable) {
  // Some results come from limits rather than from the operator alone. %c keeps the low byte, so
  // 256 + 66 prints as B, but 0 comes out as \x80. A precision switches off zero padding: -5 under
  // %06.3d becomes -005 and is then filled with blanks to six columns. 65536 * 65536 is 2^32,
  // which leaves 0 in 32 bits. In the cursor string %' ' pushes 32, so the parameters 2 and 11
  // print as the characters 34 and 43, a double quote and a plus sign.
  const ExpandCase cases[] = {
      // plain text, %% and output
      {"", {}, ""},
      {"\x1b[0m", {}, "\x1b[0m"},
      {"100%%", {}, "100%"},
      {"%p1%c%p2%c", {65, 256 + 66}, "AB"},
      {"%p1%c", {0}, "\x80"},
      {"%p1%s|%p2%s", {s("abc"), s("")}, "abc|"},
      // %d %o %x %X with flags, width and precision
      {"%p1%d,%p2%d,%p3%d", {0, -42, 2147483647}, "0,-42,2147483647"},
      {"%p1%d", {static_cast<std::int32_t>(-2147483647 - 1)}, "-2147483648"},
      {"%p1%o,%p1%x,%p1%X", {255}, "377,ff,FF"},
      {"%p1%x", {-1}, "ffffffff"},
      {"[%p1%5d][%p1%05d][%p1%:-5d][%p1%.3d]", {42}, "[   42][00042][42   ][042]"},
      {"[%p1%:+d][%p1% d][%p2%:+d][%p2% d]", {7, -7}, "[+7][ 7][-7][-7]"},
      {"[%p1%#x][%p1%#X][%p1%#o][%p2%#x][%p2%#o]", {26, 0}, "[0x1a][0X1A][032][0][0]"},
      {"[%p1%#8x][%p1%:-#8x][%p1%#08x]", {26}, "[    0x1a][0x1a    ][0x00001a]"},
      {"[%p1%.0d][%p1%.d][%p2%.0d][%p1%3.0d]", {0, 5}, "[][][5][   ]"},
      {"[%p1%6.3d][%p1%06.3d][%p2%.4d]", {-5, 12345}, "[  -005][  -005][12345]"},
      {"[%p1%:-+6d][%p1%: 4d][%p2%:+05d]", {9, -3}, "[+9    ][   9][-0003]"},
      {"[%p1%8s][%p1%:-8s][%p1%.2s][%p1%5.1s]", {s("abc")}, "[     abc][abc     ][ab][    a]"},
      {"%p1%:d%p1%:x", {0}, "00"},
      // parameters
      {"%p9%d%p1%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "91"},
      {"%p4%d%p9%d", {1}, "00"},
      // variables: lower case for this expansion, upper case static; unset ones read 0
      {"%p1%Pa%p2%Pb%gb%ga%d%d%gz%d%gZ%d", {3, 4}, "3400"},
      {"%p1%PA%gA%gA%+%d", {21}, "42"},
      {"%p1%Pq%gq%s", {s("text")}, "text"},
      // constants
      {"%'A'%d%' '%d%'%'%c", {}, "6532%"},
      {"%{0}%d%{2147483647}%d%{007}%d", {}, "021474836477"},
      {"%p1%l%d", {s("hello")}, "5"},
      // arithmetic: the value pushed first is the left operand
      {"%{7}%{3}%-%d,%{7}%{3}%+%d,%{7}%{3}%*%d,%{7}%{2}%/%d,%{7}%{3}%m%d", {}, "4,10,21,3,1"},
      {"%{3}%{7}%-%d,%p1%{2}%/%d,%p1%{2}%m%d", {-7}, "-4,-3,-1"},
      {"%{12}%{10}%&%d,%{12}%{10}%|%d,%{12}%{10}%^%d", {}, "8,14,6"},
      {"%{1}%{2}%=%d%{2}%{2}%=%d%{1}%{2}%>%d%{2}%{1}%>%d%{1}%{2}%<%d%{2}%{1}%<%d", {}, "010110"},
      {"%p1%p2%<%d", {-1, 1}, "1"},
      {"%{0}%{5}%A%d%{3}%{5}%A%d%{0}%{0}%O%d%{0}%{5}%O%d", {}, "0101"},
      {"%{0}%!%d%{7}%!%d%{0}%~%d%{5}%~%d", {}, "10-1-6"},
      {"%p1%p1%*%d", {65536}, "0"},
      {"%p1%p2%/%d,%p1%p2%m%d", {static_cast<std::int32_t>(-2147483647 - 1), -1}, "-2147483648,0"},
      // %i: the first two parameters, and only numbers
      {"%i%p1%d;%p2%d;%p3%d", {0, 9, 4}, "1;10;4"},
      {"%i%i%p1%d", {1}, "3"},
      {"%i%p1%s%p2%d", {s("x"), 1}, "x2"},
      // conditionals
      {"%?%p1%tyes%eno%;", {1}, "yes"},
      {"%?%p1%tyes%eno%;", {0}, "no"},
      {"%?%p1%tyes%;!", {0}, "!"},
      {"%?%p1%{1}%=%ta%e%p1%{2}%=%tb%e%p1%{3}%=%tc%ed%;", {1}, "a"},
      {"%?%p1%{1}%=%ta%e%p1%{2}%=%tb%e%p1%{3}%=%tc%ed%;", {2}, "b"},
      {"%?%p1%{1}%=%ta%e%p1%{2}%=%tb%e%p1%{3}%=%tc%ed%;", {3}, "c"},
      {"%?%p1%{1}%=%ta%e%p1%{2}%=%tb%e%p1%{3}%=%tc%ed%;", {4}, "d"},
      {"%?%p1%t<%?%p2%tA%eB%;>%e(%?%p2%tC%eD%;)%;", {1, 0}, "<B>"},
      {"%?%p1%t<%?%p2%tA%eB%;>%e(%?%p2%tC%eD%;)%;", {0, 1}, "(C)"},
      {"%?%p1%t%'%'%c%e%{37}%c%;", {0}, "%"},
      {"%?%e1%;2", {}, "2"},
      // real descriptions' strings
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {3}, "\x1b[33m"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {12}, "\x1b[94m"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
       {200},
       "\x1b[38;5;200m"},
      {"\x1b[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", {2, 11}, "\x1b=\"+"},
      {"\x1b&a%p2%2dc%p1%2dY", {3, 12}, "\x1b&a12c 3Y"},
  };
  for (const ExpandCase& c : cases) {
    // Adds the capability to a failure message, since all rows share the same assertions.
    SCOPED_TRACE(c.capability);
    const auto got = expand_parameterized(c.capability, c.params);
    // ASSERT leaves the whole test, so the rows after a failed expansion are not run; it also
    // keeps the dereference below from touching an absent value.
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, c.want);
  }
}

// Addition wraps around at 32 bits instead of overflowing.
TEST(ExpandParameterized, ArithmeticWraps) {
  // The three results are 2147483647 + 1 = -2147483648, then -2147483648 - 1 = 2147483647, then
  // the square of -2^31, which is 2^62 and has only zeros in its low 32 bits. The braces make a
  // vector of one parameter, not a vector of that length.
  const auto got = expand_parameterized("%{2147483647}%{1}%+%d,%p1%{1}%-%d,%p1%p1%*%d",
                                        std::vector<TerminfoValue>{-2147483647 - 1});
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(*got, "-2147483648,2147483647,0");
}

// Upper-case variables outlive one expansion when the caller keeps them; lower-case ones
// start at 0 every time.
TEST(ExpandParameterized, StaticVariablesPersist) {
  StaticVariables statics;
  const std::vector<TerminfoValue> five = {5};
  // Stores 5 under both B and b and prints nothing, hence the empty result. The calls below depend
  // on this one having run.
  ASSERT_EQ(expand_parameterized("%p1%PB%p1%Pb", five, statics), "");
  // B still holds 5 from the call before, while b is back at 0, so the two digits read 50.
  EXPECT_EQ(expand_parameterized("%gB%d%gb%d", {}, statics), "50");
  // Without the statics argument the same string reads 0: the value lives in the caller's object,
  // not in the expander.
  EXPECT_EQ(expand_parameterized("%gB%d", {}), "0");
  // The slot is the letter's distance from A, so B is at index 1.
  EXPECT_EQ(std::get<std::int32_t>(statics.values[1]), 5);
}

// The counterpart of ExpandCase for strings that must fail. The complaint is compared in full, so
// a change to the expander's wording or to its offsets has to be made in the rows too.
struct ErrorCase {
  std::string capability;
  std::vector<TerminfoValue> params;
  std::string complaint;  ///< the whole error text
};

// Each fault gives a text naming it and where it is, also inside a branch not taken.
TEST(ExpandParameterized, ErrorTexts) {
  // Offsets count from 0 and point at the % of the operator at fault. In %p1%{1}%+ the first two
  // operators take 3 and 4 bytes, so %+ is reported at byte 7. The last row has a valid string and
  // ten parameters; its fault belongs to no operator, so its text gives no byte.
  const ErrorCase cases[] = {
      {"abc%", {}, "string ends after `%` at byte 3"},
      {"%z", {}, "unknown operator `%z` at byte 0"},
      {"%?%p1%t%z%;", {0}, "unknown operator `%z` at byte 7"},
      {"%p0", {}, "`%p` needs a parameter number 1 to 9 at byte 0"},
      {"%p", {}, "`%p` needs a parameter number 1 to 9 at byte 0"},
      {"%P1", {}, "`%P` needs a variable a-z or A-Z at byte 0"},
      {"%g", {}, "`%g` needs a variable a-z or A-Z at byte 0"},
      {"%'a", {}, "character constant without closing `'` at byte 0"},
      {"%{12", {}, "`%{` without closing `}` at byte 0"},
      {"%{}", {}, "integer constant `%{}` is not a decimal number at byte 0"},
      {"%{-1}", {}, "integer constant `%{-1}` is not a decimal number at byte 0"},
      {"%{1x}", {}, "integer constant `%{1x}` is not a decimal number at byte 0"},
      {"%{2147483648}", {}, "integer constant `%{2147483648}` is out of range at byte 0"},
      {"%5c", {}, "unknown format `%5c` at byte 0"},
      {"%:-", {}, "unfinished format `%:-` at byte 0"},
      {"%p1%d", {s("x")}, "`%d` needs a number but found a string at byte 3"},
      {"%p1%s", {1}, "`%s` needs a string but found a number at byte 3"},
      {"%p1%c", {s("x")}, "`%c` needs a number but found a string at byte 3"},
      {"%p1%l", {1}, "`%l` needs a string but found a number at byte 3"},
      {"%p1%{1}%+", {s("x")}, "`%+` needs a number but found a string at byte 7"},
      {"%?%p1%tA%;", {s("x")}, "`%t` needs a number but found a string at byte 5"},
      {"a%tb", {}, "`%t` outside a conditional at byte 1"},
      {"a%eb", {}, "`%e` outside a conditional at byte 1"},
      {"a%;", {}, "`%;` closes no conditional at byte 1"},
      {"x", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "more than nine parameters (10)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.capability);
    const auto got = expand_parameterized(c.capability, c.params);
    // Prints the unexpected expansion when a faulty string is accepted; error() may be read only
    // once this has passed.
    ASSERT_FALSE(got.has_value()) << *got;
    EXPECT_EQ(got.error(), c.complaint);
  }
}

// Delays leave no trace; anything that is not a well-formed delay stays as written.
TEST(RemovePadding, Table) {
  // A delay takes at most one decimal digit, so 1.5 goes and 1.25 stays, and at most one * and one
  // /, in either order. In $$<2> the first dollar sign starts no delay and is kept. In $<$<2>>
  // only the inner delay goes, which leaves $<>.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"a$<5*/>b$<5/*>c$<1.5>d$<.5*>e$<10/>f", "abcdef"},
      {"$<2>$<3>", ""},
      {"$<>", "$<>"},
      {"$<1.25>", "$<1.25>"},
      {"$<2**>", "$<2**>"},
      {"$<x>", "$<x>"},
      {"$<2", "$<2"},
      {"$$<2>", "$"},
      {"$<$<2>>", "$<>"},
      {"cost $5", "cost $5"},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(remove_padding(in), want);
  }
}

}  // namespace
}  // namespace checkrun
