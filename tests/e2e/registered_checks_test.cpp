// Programs of self-registering checks, run as child processes. Their bytes (names and order,
// duplicate names, relative source paths, the positions and messages of failing steps, the linked
// main, a program's own settings prefix) are goldens of the capture's case list,
// scripts/capture_outputs.sh; here the settings prefix also chooses which variables are read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/normalise.hpp"

namespace {

// A program's own main may name its settings with a prefix of its own: the runner then reads
// those variables and no others, and its help text and messages name them.
TEST(RegisteredChecks, SettingsPrefixOfTheProgram) {
  const auto with_env = [](std::vector<std::string> args,
                           std::vector<std::pair<std::string, std::string>> env) {
    args.insert(args.begin(), SETTINGS_PREFIX_PATH);
    testsupport::ChildSpec spec;
    spec.path = SETTINGS_PREFIX_PATH;
    spec.args = std::move(args);
    std::vector<std::pair<std::string, std::optional<std::string>>> changes = {
        {"CHECKRUN_BACKTRACE", std::nullopt},
        {"CHECKRUN_CHECK_THREADS", std::nullopt},
        {"PORTCHECK_BACKTRACE", std::nullopt},
        {"PORTCHECK_CHECK_THREADS", std::nullopt},
        {"PORTCHECK_CHECK_UNSTABLE", std::nullopt}};
    for (auto& [name, value] : env) changes.emplace_back(name, value);
    spec.env = testsupport::environment_with(changes);
    return testsupport::run_child(spec);
  };
  const std::string note =
      "note: run with `PORTCHECK_BACKTRACE=1` environment variable to display a backtrace\n";

  const auto bad_threads = with_env({}, {{"PORTCHECK_CHECK_THREADS", "0"}});
  EXPECT_EQ(bad_threads.exit_status, 101);
  EXPECT_EQ(testsupport::normalise(
                bad_threads.err,
                {.times = false, .thread_ids = true, .positions_after = "runner_main.cpp"}),
            "\nthread 'main' (TID) failed at runner/run/runner_main.cpp:L:C:\n"
            "PORTCHECK_CHECK_THREADS is `0`, should be a positive integer\n" +
                note);

  // An argument that is not UTF-8 fails before the run, already under the program's prefix.
  const auto bad_argument = with_env({"\xFF"}, {});
  EXPECT_EQ(bad_argument.exit_status, 101);
  EXPECT_EQ(testsupport::normalise(bad_argument.err,
                                   {.times = false,
                                    .thread_ids = true,
                                    .positions_after = "runner/check/process_start.cpp"}),
            "\nthread 'main' (TID) failed at runner/check/process_start.cpp:L:C:\n"
            "took the value of a result that holds an error: \"\\xFF\"\n" +
                note);

  // The runner's default prefix is not read.
  const auto other_prefix = with_env({"passes"}, {{"CHECKRUN_CHECK_THREADS", "0"}});
  EXPECT_EQ(other_prefix.exit_status, 0) << other_prefix.err;

  const auto failing = with_env({"fails"}, {{"CHECKRUN_BACKTRACE", "1"}});
  EXPECT_EQ(failing.exit_status, 101);
  EXPECT_NE(failing.out.find("right: 3\n" + note), std::string::npos) << failing.out;
  const auto traced = with_env({"fails"}, {{"PORTCHECK_BACKTRACE", "1"}});
  EXPECT_NE(traced.out.find("right: 3\nstack backtrace:\n"), std::string::npos) << traced.out;

  const auto gate = with_env({"-Z", "unstable-options"}, {});
  EXPECT_EQ(gate.err,
            "error: the option `Z` is only accepted on the development channel (set "
            "PORTCHECK_CHECK_UNSTABLE to enable it)\n");

  const auto help = with_env({"--help"}, {});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("PORTCHECK_CHECK_TIME_UNIT"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("CHECKRUN_"), std::string::npos) << help.out;
}

}  // namespace
