// Replacing digit runs found by small patterns.
#include "tests/support/normalise.hpp"

namespace testsupport {

namespace {

// The length of the match of `pattern` at the start of `text`, or npos. In a pattern "#" stands
// for one decimal digit and "+" for one or more; every other character stands for itself.
std::size_t match_length(std::string_view text, std::string_view pattern) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t t = 0;
  for (const char p : pattern) {
    if (p == '#' || p == '+') {
      if (t >= text.size() || !is_digit(text[t])) return std::string_view::npos;
      ++t;
      while (p == '+' && t < text.size() && is_digit(text[t])) ++t;
    } else {
      if (t >= text.size() || text[t] != p) return std::string_view::npos;
      ++t;
    }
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
    out = replace_pattern(out, "finished in +.##s", "finished in X.XXs");
    out = replace_pattern(out, "<+.###s>", "<X.XXXs>");
  }
  if (masks.thread_ids) out = replace_pattern(out, " (+) failed at ", " (TID) failed at ");
  if (masks.positions_after) {
    const std::string& after = *masks.positions_after;
    out = replace_pattern(out, after + ":+:+", after + ":L:C");
  }
  return out;
}

}  // namespace testsupport
