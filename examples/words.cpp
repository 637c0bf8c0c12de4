// An example of checks: a small function and two checks of it, one of them printing. The checks
// are named after this file, "words::...".
#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace {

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

}  // namespace

// What a check prints is captured and shown when it fails (or with --show-output).
// Printed from a thread the check starts: captured with the check's own output all the same.
CHECKRUN_CHECK(prints_the_words) {
  std::thread printer([] {
    for (const std::string& word : split_words("checks run alone"))
      checkrun::print("word: " + word + "\n");
  });
  printer.join();
}

CHECKRUN_CHECK(split_words_skips_repeated_spaces) {
  CHECKRUN_EQ(split_words("  one  two "), std::vector<std::string>{"one", "two"});
  CHECKRUN_TRUE(split_words("   ").empty());
  CHECKRUN_GT(split_words("a b c").size(), 2u);
}
