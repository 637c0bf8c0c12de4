// Fuzz target: arbitrary bytes as a compiled terminfo file, then its colour strings expanded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runner/terminal/color_terminal.hpp"
#include "runner/terminal/string_expander.hpp"
#include "runner/terminal/terminfo_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto entry = checkrun::parse_terminfo(bytes);
  if (!entry) return 0;
  if (entry->names.empty()) std::abort();  // an accepted file always has a name

  // Straight through the expander, whatever the colour count says.
  for (const char* name : {"setaf", "setab", "sgr0", "sgr", "op"}) {
    const auto found = entry->strings.find(name);
    if (found == entry->strings.end()) continue;
    const std::vector<checkrun::TerminfoValue> params = {2};
    if (auto out = checkrun::expand_parameterized(found->second, params)) {
      (void)checkrun::remove_padding(*out);
    }
  }

  const checkrun::ColorTerminal terminal(std::move(*entry));
  for (const std::uint32_t color : {1u, 2u, 3u}) (void)terminal.foreground(color);
  (void)terminal.reset();
  return 0;
}
