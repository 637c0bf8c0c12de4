// An example check program: two small functions, four checks of them, and the runner's entry.
#include <algorithm>
#include <charconv>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runner/checkrun.hpp"

namespace {

// The code under check.

/// A TCP port from decimal text: 1 to 65535.
std::expected<unsigned, std::string> parse_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::unexpected("invalid port `" + std::string(text) + "`");
  return value;
}

/// The words of a text, split at spaces.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const auto end = std::min(text.find(' '), text.size());
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

// The checks. A failing step names the position it was called from, relative to the source
// root the build gives as CHECKRUN_SOURCE_ROOT.

using checkrun::here;

void parse_port_accepts_decimal() {
  checkrun::check_eq(checkrun::check_value(parse_port("8080"), here()), 8080, here());
  checkrun::check_eq(checkrun::check_value(parse_port("65535"), here()), 65535, here());
}

void parse_port_rejects_zero_and_overflow() {
  checkrun::check_eq(parse_port("0").error(), "invalid port `0`", here());
  checkrun::check_eq(parse_port("65536").error(), "invalid port `65536`", here());
}

// Printed from a thread the check starts: captured with the check's own output all the same.
void prints_the_words() {
  std::thread printer([] {
    for (const std::string& word : split_words("checks run alone"))
      checkrun::print("word: " + word + "\n");
  });
  printer.join();
}

void split_words_skips_repeated_spaces() {
  checkrun::check_eq(split_words("  one  two "), std::vector<std::string>{"one", "two"}, here());
  checkrun::check_true(split_words("   ").empty(), "split_words(\"   \").empty()", here());
}

checkrun::CheckDescriptor check(std::string name, checkrun::CheckFn entry) {
  checkrun::CheckDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.source_path = here().path;
  descriptor.entry = entry;
  return descriptor;
}

// In ascending byte order of the names, as the runner expects.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      check("example::parse_port_accepts_decimal", parse_port_accepts_decimal),
      check("example::parse_port_rejects_zero_and_overflow", parse_port_rejects_zero_and_overflow),
      check("example::prints_the_words", prints_the_words),
      check("example::split_words_skips_repeated_spaces", split_words_skips_repeated_spaces),
  };
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  checkrun::run_main(checkrun::utf8_arguments(argc, argv), registry());
  return 0;
}
