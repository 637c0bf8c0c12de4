// A check whose tag is not a word: the program stops before listing or running anything.
#define CHECKRUN_MODULE "tags"
#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(fine, checkrun::tags("slow")) {}
CHECKRUN_CHECK(spaced, checkrun::tags("net", "two words")) {}
