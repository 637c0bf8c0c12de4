// Two thousand quick checks that pass: runs long enough for two of them to write one log file
// at the same time.
#define CHECKRUN_MODULE "many"
#include <array>
#include <cstddef>

#include <checkrun/checkrun.hpp>

namespace {
struct Row {
  std::size_t value;
};
constexpr std::array<Row, 2000> ROWS = [] {
  std::array<Row, 2000> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].value = i;
  return rows;
}();
}  // namespace

CHECKRUN_CASES(rows, ROWS, row) { CHECKRUN_EQ(row.value % 2000, row.value); }
