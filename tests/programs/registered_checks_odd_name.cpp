// A table whose second row's label holds a line feed: the program stops before listing or
// running anything, since that name would split a listed line.
#define CHECKRUN_MODULE "names"
#include <checkrun/checkrun.hpp>

namespace {
struct Row {
  const char* label;
};
const Row ROWS[] = {{"plain"}, {"line\nfeed"}};
}  // namespace

CHECKRUN_CASES(rows, ROWS, row) { CHECKRUN_TRUE(row.label != nullptr); }
