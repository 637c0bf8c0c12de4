// tput as a child process, spawned directly so that thousands of runs stay cheap.
#include "tests/terminal/tput_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "tests/support/child_process.hpp"

namespace checkrun::terminal_test {

// Finds tput on PATH once and runs it without a shell, so arguments need no quoting. The search
// result sits in a function-local static, whose initialisation is thread-safe, so concurrent
// run_tput calls share one lookup.
const std::optional<std::string>& tput_path() {
  static const std::optional<std::string> path = []() -> std::optional<std::string> {
    const char* dirs = std::getenv("PATH");
    std::string_view rest = dirs != nullptr ? dirs : "/usr/bin:/bin";
    while (true) {
      const std::size_t colon = rest.find(':');
      std::string candidate(rest.substr(0, colon));
      // Empty PATH elements are skipped: "/a::/b" tries /a/tput, then /b/tput.
      if (!candidate.empty()) {
        candidate += "/tput";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      }
      // Tested after the candidate, so the last element is still tried.
      if (colon == std::string_view::npos) return std::nullopt;
      rest.remove_prefix(colon + 1);
    }
  }();
  return path;
}

TputResult run_tput(const std::string& term, const std::vector<std::string>& args,
                    const std::string& terminfo_dirs) {
  testsupport::ChildSpec spec;
  spec.path = tput_path().value_or("tput");
  spec.args = {spec.path, "-T", term};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  // TERMINFO and HOME are given no value because ncurses would otherwise also consult the
  // directories they lead to, and the result could depend on the user's own descriptions.
  spec.env = testsupport::environment_with({{"TERMINFO_DIRS", terminfo_dirs},
                                            {"TERMINFO", std::nullopt},
                                            {"HOME", std::nullopt},
                                            {"TERM", term}});
  spec.in = testsupport::Stream::Closed;
  const testsupport::ChildResult r = testsupport::run_child(spec);
  return TputResult{r.exit_status, r.out};
}

}  // namespace checkrun::terminal_test
