// A check that prints LARGE_OUTPUT_MIB MiB of text lines (128 without it) and then fails, beside
// a witness that passes: the report holds the output, and the run's peak memory shows how often
// the runner held it.
#define CHECKRUN_MODULE "large"
#include <cstdlib>
#include <string>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(prints_then_fails) {
  const char* setting = std::getenv("LARGE_OUTPUT_MIB");
  const unsigned long mib = setting != nullptr ? std::strtoul(setting, nullptr, 10) : 128;
  // 64 KiB of lines of 63 characters and a line feed, some of which every format escapes.
  std::string block;
  for (unsigned line = 0; block.size() < 64 * 1024; ++line) {
    std::string text = std::to_string(line) +
                       " <?x]]> \"tab\t\" \x1B[1mbold\x1B[0m caf\xC3\xA9 \xFF and so on to the end";
    text.resize(63, '.');
    block += text;
    block.push_back('\n');
  }
  for (unsigned long i = 0; i < mib * 16; ++i) checkrun::print(block);
  CHECKRUN_TRUE(false);
}

CHECKRUN_CHECK(witness) { checkrun::print("a line\n"); }
