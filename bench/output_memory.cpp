// The memory a failing check's output costs: a program of two checks, one that prints N MiB of
// text lines (N the first argument) and then fails, and one that passes. The remaining arguments
// go to the runner as its command line. bench/output_memory.sh runs it under /usr/bin/time -v in
// every report format and sets its peak resident size against the size of the output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"

namespace {

constexpr const char* SOURCE_PATH = "bench/output_memory.cpp";
constexpr std::size_t BLOCK = 64 * 1024;
constexpr std::size_t LINE = 64;

std::size_t output_mib = 0;

// N MiB in blocks of 64 KiB, each of 1024 lines of 63 characters and a line feed.
void prints_then_fails() {
  std::string block;
  block.reserve(BLOCK);
  for (std::size_t line = 0; block.size() < BLOCK; ++line) {
    char text[LINE + 1];
    std::snprintf(text, sizeof text,
                  "line %08zu of a check's output that it prints before it fails", line);
    block.append(text, LINE - 1);
    block.push_back('\n');
  }
  for (std::size_t i = 0; i < output_mib * (1024 * 1024 / BLOCK); ++i) checkrun::print(block);
  CHECKRUN_TRUE(false);
}

void passes() { checkrun::print("a passing check's line\n"); }

checkrun::CheckDescriptor descriptor(const char* name, void (*entry)(), std::size_t line) {
  checkrun::CheckDescriptor d;
  d.name = name;
  d.source_path = SOURCE_PATH;
  d.start_line = d.end_line = line;
  d.start_col = 6;
  d.end_col = 13;
  d.entry = entry;
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  if (argc < 2) {
    std::fputs("usage: output_memory MIB [runner options...]\n", stderr);
    return 2;
  }
  output_mib = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
  std::vector<const char*> rest{argv[0]};
  for (int i = 2; i < argc; ++i) rest.push_back(argv[i]);
  const std::vector<std::string> args =
      checkrun::utf8_arguments(static_cast<int>(rest.size()), rest.data());
  checkrun::run_main(args, {descriptor("memory::prints_then_fails", &prints_then_fails, 25),
                            descriptor("memory::passes", &passes, 38)});
  return 0;
}
