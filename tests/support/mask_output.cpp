// mask_output [TEXT NAME]...: standard input to standard output through the goldens' masks, for
// the capture of end-to-end runs (scripts/capture_outputs.sh), so that it masks exactly as the
// tests do. Each TEXT given, such as the build directory, becomes its NAME first.
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/normalise.hpp"

int main(int argc, char** argv) {
  if (argc % 2 == 0) {
    std::cerr << "usage: mask_output [TEXT NAME]...\n";
    return 2;
  }
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view from = argv[i];
    const std::string_view to = argv[i + 1];
    if (from.empty()) continue;
    std::string named;
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(from, at)) != std::string::npos;
         at = found + from.size()) {
      named.append(text, at, found - at).append(to);
    }
    text = named.append(text, at);
  }
  std::cout << testsupport::normalise(text, testsupport::golden_masks());
  return std::cout.flush() ? 0 : 1;
}
