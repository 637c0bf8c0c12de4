// Checks with tags: one per option, several, beside checkrun::ignored, on every row of a table,
// and checks without any.
#include <string>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(parse_header) { CHECKRUN_EQ(std::string("[a]").size(), 3u); }

CHECKRUN_CHECK(parse_large_file, checkrun::tags("slow")) { CHECKRUN_TRUE(true); }

CHECKRUN_CHECK(fetch_remote, checkrun::tags("slow", "net")) { CHECKRUN_TRUE(true); }

CHECKRUN_CHECK(fetch_later, checkrun::ignored("no network here"), checkrun::tags("net")) {}

CHECKRUN_CHECK(resolve, checkrun::tags("net"), checkrun::integration) { CHECKRUN_TRUE(true); }

struct Size {
  const char* label;
  int bytes;
};
const Size SIZES[] = {{"small", 1}, {"huge", 1 << 20}};
CHECKRUN_CASES(sizes, SIZES, row, checkrun::tags("slow", "table_2")) { CHECKRUN_GT(row.bytes, 0); }
