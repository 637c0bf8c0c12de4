// Every colour description of the installed terminfo database, expanded by us and by tput.
//
// For each description whose "colors" is at least 4 and that has "setaf", the bytes we write
// for colours 1, 2 and 3 must equal what `tput setaf N` writes for the same terminal, and the
// reset must be its capability expanded with no parameters. tput writes a capability that takes
// no parameters (sgr0, op) as it stands, so for those it gives the string and the expander
// gives the reference; sgr it expands itself, with its nine parameters 0. Descriptions that tput
// itself rejects are the only ones left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runner/terminal/color_terminal.hpp"
#include "runner/terminal/string_expander.hpp"
#include "tests/terminal/terminal_test_support.hpp"
#include "tests/terminal/tput_support.hpp"

namespace checkrun {
namespace {

namespace fs = std::filesystem;
using terminal_test::fake_environment;
using terminal_test::run_tput;
using terminal_test::TputResult;

constexpr const char* DATABASE_DIRS = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";

/// Every terminal name the database directories hold (files and links), each once.
std::vector<std::string> database_names() {
  std::set<std::string> names;
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it.depth() == 1 && !it->is_directory(ec)) names.insert(it->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

std::string hex_bytes(const std::string& bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
    out += ' ';
  }
  return out;
}

/// Our bytes for one capability: the ColorTerminal's own sequence. A description without
/// "setab" has no colour count, so its "setaf" is expanded directly with the same rules.
std::string ours_foreground(const ColorTerminal& terminal, std::uint32_t color) {
  if (color < terminal.color_count()) {
    const auto seq = terminal.foreground(color);
    if (!seq) return "error: " + seq.error().describe();
    return seq->value_or("");
  }
  const TerminfoValue param = static_cast<std::int32_t>(color);
  const auto expanded =
      expand_parameterized(terminal.entry().strings.at("setaf"), std::span(&param, 1));
  if (!expanded) return "error: " + expanded.error();
  return remove_padding(*expanded);
}

/// A reset capability as tput writes it (unexpanded, delays already left out), expanded with no
/// parameters and its delays removed; an expansion error in the form ours takes.
std::string expanded_reset(const std::string& capability) {
  const auto expanded = expand_parameterized(capability, {});
  if (!expanded) return "error: " + IoError::invalid_data(expanded.error()).describe();
  return remove_padding(*expanded);
}

struct Comparison {
  std::size_t compared = 0;
  std::vector<std::string> rejected_by_tput;
  std::vector<std::string> differences;
};

/// Compares one terminal; adds to `result` (under `lock`).
void compare_terminal(const std::string& name, Comparison& result, std::mutex& lock) {
  const TputResult colors = run_tput(name, {"colors"}, DATABASE_DIRS);
  if (colors.status != 0) {
    std::lock_guard guard(lock);
    result.rejected_by_tput.push_back(name + " (colors: status " + std::to_string(colors.status) +
                                      ")");
    return;
  }
  if (std::atoi(colors.bytes.c_str()) < 4) return;
  std::vector<TputResult> want;
  for (const char* color : {"1", "2", "3"})
    want.push_back(run_tput(name, {"setaf", color}, DATABASE_DIRS));
  if (want[0].status == 1) return;  // no setaf
  // The reset is sgr0; a description without it resets with sgr, then op.
  for (const char* reset : {"sgr0", "sgr", "op"}) {
    want.push_back(run_tput(name, {reset}, DATABASE_DIRS));
    if (want.back().status == 1) {
      want.pop_back();
      continue;
    }
    if (want.back().status == 0 && std::string_view(reset) != "sgr") {
      want.back().bytes = expanded_reset(want.back().bytes);
    }
    break;
  }
  for (const TputResult& w : want) {
    if (w.status != 0) {
      std::lock_guard guard(lock);
      result.rejected_by_tput.push_back(name + " (status " + std::to_string(w.status) + ")");
      return;
    }
  }

  std::vector<std::string> got;
  const auto terminal = ColorTerminal::from_environment(
      fake_environment({{"TERM", name}, {"TERMINFO_DIRS", DATABASE_DIRS}}));
  if (terminal) {
    for (const std::uint32_t color : {1u, 2u, 3u}) got.push_back(ours_foreground(*terminal, color));
    if (const auto reset = terminal->reset(); !reset) {
      got.push_back("error: " + reset.error().describe());
    } else if (*reset) {
      got.push_back(**reset);
    }
  }
  std::lock_guard guard(lock);
  ++result.compared;
  if (!terminal) {
    result.differences.push_back(name + ": we found no description");
    return;
  }
  static const char* const LABELS[] = {"setaf 1", "setaf 2", "setaf 3", "reset"};
  for (std::size_t k = 0; k < std::max(want.size(), got.size()); ++k) {
    const std::string w = k < want.size() ? want[k].bytes : "(nothing)";
    const std::string g = k < got.size() ? got[k] : "(nothing)";
    if (w != g) {
      result.differences.push_back(name + " " + LABELS[k] + ": tput wrote [" + hex_bytes(w) +
                                   "], we wrote [" + hex_bytes(g) + "] " + g);
      return;
    }
  }
}

TEST(TerminfoDatabase, EveryColourDescriptionExpandsAsTputDoes) {
  ASSERT_TRUE(terminal_test::tput_path().has_value()) << "tput is not installed (ncurses-bin)";
  ASSERT_TRUE(fs::exists("/usr/share/terminfo/a/at-color"))
      << "the ncurses-term database is not installed (bash scripts/deps.sh --tests)";
  const std::vector<std::string> names = database_names();

  Comparison result;
  std::mutex lock;
  std::vector<std::thread> workers;
  const std::size_t count = 2;
  for (std::size_t w = 0; w < count; ++w) {
    workers.emplace_back([&, w] {
      for (std::size_t i = w; i < names.size(); i += count) {
        {
          std::lock_guard guard(lock);
          if (!result.differences.empty()) return;
        }
        compare_terminal(names[i], result, lock);
      }
    });
  }
  for (std::thread& t : workers) t.join();

  std::cout << "compared " << result.compared << " colour descriptions of " << names.size()
            << " database names; rejected by tput: " << result.rejected_by_tput.size() << "\n";
  for (const std::string& r : result.rejected_by_tput)
    std::cout << "  rejected by tput: " << r << "\n";
  ASSERT_TRUE(result.differences.empty()) << result.differences.front();
  EXPECT_GT(result.compared, 0u);
}

}  // namespace
}  // namespace checkrun
