// Replacing runs of digits and the like found by small patterns.
#include "tests/support/normalise.hpp"

namespace testsupport {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }
bool in_number(char c) { return is_digit(c) || c == '.' || c == 'e' || c == '+' || c == '-'; }
bool in_quoted(char c) { return c != '"' && c != '\n'; }

// The length of the longest run of characters that `in` accepts at `t`, or npos when it is
// shorter than `least`.
template <typename In>
std::size_t run_end(std::string_view text, std::size_t t, std::size_t least, In in) {
  std::size_t end = t;
  while (end < text.size() && in(text[end])) ++end;
  return end - t < least ? std::string_view::npos : end;
}

// The length of the match of `pattern` at the start of `text`, or npos. In a pattern "#" stands
// for one decimal digit, "+" for one or more, "%" for a number (one or more of digits, ".", "e",
// "+" and "-"), "~" for any characters up to a double quote or the line's end, and "$" for six
// or more lowercase hexadecimal digits; every other character stands for itself. Runs take all
// they can.
std::size_t match_length(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  for (const char p : pattern) {
    if (p == '#') {
      if (t >= text.size() || !is_digit(text[t])) return std::string_view::npos;
      ++t;
      continue;
    }
    std::size_t end = 0;
    switch (p) {
      case '+': end = run_end(text, t, 1, is_digit); break;
      case '%': end = run_end(text, t, 1, in_number); break;
      case '~': end = run_end(text, t, 0, in_quoted); break;
      case '$': end = run_end(text, t, 6, is_hex); break;
      default: end = t < text.size() && text[t] == p ? t + 1 : std::string_view::npos;
    }
    if (end == std::string_view::npos) return end;
    t = end;
  }
  return t;
}

std::string replace_pattern(std::string_view text, std::string_view pattern,
                            std::string_view with) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = match_length(text.substr(i), pattern);
    if (n == std::string_view::npos) {
      out += text[i++];
    } else {
      out += with;
      i += n;
    }
  }
  return out;
}

}  // namespace

std::string normalise(std::string_view text, const Masks& masks) {
  std::string out(text);
  if (masks.times) {
    out = replace_pattern(out, "finished in +.+s", "finished in X.XXs");
    out = replace_pattern(out, "<+.+s>", "<X.XXXs>");
  }
  if (masks.exec_times) out = replace_pattern(out, "\"exec_time\": %", "\"exec_time\": X");
  if (masks.junit_times) {
    out = replace_pattern(out, "time=\"%\"", "time=\"X\"");
    out = replace_pattern(out, "timestamp=\"~\"", "timestamp=\"X\"");
  }
  if (masks.thread_ids) out = replace_pattern(out, " (+) failed at", " (TID) failed at");
  if (masks.addresses) out = replace_pattern(out, "0x$", "0xADDR");
  if (masks.waits) out = replace_pattern(out, "after +.# s", "after X.X s");
  if (masks.positions_after) {
    const std::string& after = *masks.positions_after;
    out = replace_pattern(out, after + ":+:+", after + ":L:C");
  }
  return out;
}

}  // namespace testsupport
