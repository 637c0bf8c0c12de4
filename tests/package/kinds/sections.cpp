// Unit checks: a quick one, a table, and one that takes longer than a unit check may.
#define CHECKRUN_MODULE "ring::sections"
#include <chrono>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(clear_empties) { CHECKRUN_EQ(std::vector<int>{}.size(), 0u); }

CHECKRUN_CHECK(waits_a_while) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }

const int SIZES[] = {1};
CHECKRUN_CASES(sizes, SIZES, size) { CHECKRUN_GT(size, 0); }
