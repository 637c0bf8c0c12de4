// Golden files: reading, comparing, rewriting on request.
#include "tests/support/golden.hpp"

#include <cstdlib>
#include <sstream>

#include "tests/support/temp_dir.hpp"

namespace testsupport {

// Compares a text with a golden file in the source tree and reports the first line that differs. A
// requested rewrite comes before the read, so the comparison then sees the new contents.
std::string golden_path(std::string_view name) {
  return std::string(SCENERY_SOURCE_DIR) + "/tests/golden/" + std::string(name);
}

std::string golden(std::string_view name) {
  std::string text = read_file(golden_path(name));
  // EXPECT records the failure without leaving the function, so the caller still gets the empty
  // text.
  EXPECT_FALSE(text.empty()) << "no golden file " << golden_path(name);
  return text;
}

::testing::AssertionResult matches_golden(std::string_view name, std::string_view actual) {
  // Being set is enough: even an empty value or 0 rewrites the file.
  if (std::getenv("SCENERY_UPDATE_GOLDEN") != nullptr) write_file(golden_path(name), actual);
  const std::string want = golden(name);
  if (want == actual) return ::testing::AssertionSuccess();
  std::istringstream want_lines(want);
  std::istringstream got_lines{std::string(actual)};
  std::string w, g;
  int line = 1;
  while (true) {
    const bool more_w = static_cast<bool>(std::getline(want_lines, w));
    const bool more_g = static_cast<bool>(std::getline(got_lines, g));
    if (!more_w || !more_g || w != g) {
      return ::testing::AssertionFailure() << golden_path(name) << " differs at line " << line
                                           << "\n  golden: " << (more_w ? w : "<end>")
                                           << "\n  actual: " << (more_g ? g : "<end>");
    }
    ++line;
  }
}

}  // namespace testsupport
