// Checks that print what a document cannot carry as it stands (colour codes, NUL, other control
// bytes, U+FFFE and U+FFFF, bytes that are not UTF-8) and then fail, beside a witness that
// passes: every report format must stay well-formed, and the witness's result right.
#define CHECKRUN_MODULE "hostile"
#include <string_view>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(colour_codes) {
  checkrun::print("\x1B[31mred\x1B[0m and \x1B]0;title\x07\n");
  CHECKRUN_TRUE(false);
}

CHECKRUN_CHECK(control_bytes) {
  static constexpr char TEXT[] = "nul \0 bell \x07 backspace \x08 form feed \x0C end\n";
  checkrun::print(std::string_view(TEXT, sizeof TEXT - 1));
  CHECKRUN_EQ(1, 2);
}

CHECKRUN_CHECK(noncharacters) {
  checkrun::print("\xEF\xBF\xBE and \xEF\xBF\xBF and not UTF-8 \xFF\xC3( ]]> <?x\n");
  CHECKRUN_TRUE(false, "a message with \x1B[1mbold\x1B[0m and \xEF\xBF\xBF");
}

CHECKRUN_CHECK(witness) { checkrun::print("\x1B[32mok\x1B[0m\n"); }
