// A program that raises failures in chosen situations, so tests can read the texts they leave.
//
// Usage: failure_driver SCENARIO. Checks run on threads named like the runner's workers, each
// with a capture buffer; the captured bytes of each go to standard output, one after another.
#include <unistd.h>

#include <barrier>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>
#include <checkrun/entry.hpp>

#include "lib/fd_io.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/capture_detail.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_start.hpp"

namespace driver {

constexpr std::string_view PATH = "apps/driver/src/lib";

// Runs `body` on a thread named `name` with a fresh capture target, as the runner does, and
// returns what it captured.
std::string run_captured(const std::string& name, const std::function<void()>& body) {
  auto buffer = std::make_shared<checkrun::CaptureBuffer>();
  std::thread worker([&] {
    checkrun::set_current_thread_name(name);
    checkrun::set_capture(buffer);
    try {
      body();
    } catch (const checkrun::detail::CheckFailure&) {
    }
    checkrun::set_capture(nullptr);
  });
  worker.join();
  return buffer->take();
}

// Out of line and exported, so that backtraces can name it.
[[gnu::noinline]] void failing_step() {
  checkrun::check_true(1 + 1 == 3, "1 + 1 == 3", {PATH, 12, 5});
}

[[gnu::noinline]] void throw_error() { throw std::runtime_error("the bake cache is gone"); }

// An exception may not leave a noexcept function: the runtime calls std::terminate.
[[gnu::noinline]] void throw_through_noexcept() noexcept { throw_error(); }

void out(std::string_view bytes) { (void)checkrun::write_all(STDOUT_FILENO, bytes); }

int scenario(std::string_view name) {
  if (name == "condition") {
    out(run_captured("tests::condition", [] { failing_step(); }));
  } else if (name == "equality") {
    out(run_captured("tests::equality", [] {
      checkrun::check_eq(std::vector<int>{1, -2}, std::vector<int>{1, 2}, {PATH, 20, 9});
    }));
  } else if (name == "optional") {
    out(run_captured("tests::optional", [] {
      checkrun::check_some(std::optional<int>{}, {PATH, 30, 17});
    }));
  } else if (name == "result") {
    out(run_captured("tests::result", [] {
      checkrun::check_value(std::expected<int, std::string>(std::unexpected("bad\tinput")),
                            {PATH, 40, 33});
    }));
  } else if (name == "long") {
    out(run_captured("tests::long", [] {
      checkrun::check_true(false, std::string(600, 'x'), {PATH, 50, 9});
    }));
  } else if (name == "two-at-once") {
    // Both checks reach their failure together; only one of the two texts may carry the note.
    std::barrier meet(2);
    std::string first;
    std::string second;
    auto body = [&meet] {
      meet.arrive_and_wait();
      checkrun::check_true(false, "together", {PATH, 60, 9});
    };
    std::thread a([&] { first = run_captured("tests::first", body); });
    std::thread b([&] { second = run_captured("tests::second", body); });
    a.join();
    b.join();
    out(first);
    out("--\n");
    out(second);
  } else if (name == "two-in-turn") {
    out(run_captured("tests::first", [] { checkrun::check_true(false, "one", {PATH, 70, 9}); }));
    out(run_captured("tests::second", [] { checkrun::check_true(false, "two", {PATH, 71, 9}); }));
  } else if (name == "print") {
    // Everything printed lands in the check's buffer, a direct descriptor write does not.
    out(run_captured("tests::print", [] {
      std::cout << "cout " << 1 << '\n';
      std::cerr << "cerr " << 2 << '\n';
      std::clog << "clog " << 3 << '\n';
      checkrun::print("print\n");
      checkrun::eprint("eprint\n");
      (void)checkrun::write_all(STDOUT_FILENO, "direct\n");
    }));
  } else if (name == "thread-in-check") {
    out(run_captured("tests::spawner", [] {
      std::cout << "before\n";
      std::thread child = checkrun::start_thread([] {
        std::cout << "from the child\n";
        try {
          checkrun::check_true(false, "child_ok", {PATH, 80, 13});
        } catch (const checkrun::detail::CheckFailure&) {
        }
      });
      child.join();
      std::cout << "after\n";
    }));
  } else if (name == "uncaptured") {
    // A thread without a capture target writes its failure text to standard error.
    std::thread worker([] {
      checkrun::set_current_thread_name("tests::uncaptured");
      try {
        checkrun::check_true(false, "seen on stderr", {PATH, 90, 9});
      } catch (const checkrun::detail::CheckFailure&) {
      }
    });
    worker.join();
    std::thread unnamed([] {
      try {
        checkrun::check_true(false, "no name", {PATH, 91, 9});
      } catch (const checkrun::detail::CheckFailure&) {
      }
    });
    unnamed.join();
    try {
      checkrun::check_true(false, "on main", {PATH, 92, 9});
    } catch (const checkrun::detail::CheckFailure&) {
    }
  } else if (name == "terminate-exception") {
    run_captured("tests::terminating", [] {
      std::cout << "printed before the end\n";
      throw_through_noexcept();
    });
  } else if (name == "terminate-plain") {
    run_captured("tests::terminating", [] {
      checkrun::print("printed before the end\n");
      std::terminate();
    });
  } else if (name == "fail-main") {
    checkrun::fail_main({PATH, 99, 1}, "the runner cannot go on");
  } else {
    std::cerr << "unknown scenario\n";
    return 2;
  }
  return 0;
}

}  // namespace driver

int main(int argc, char** argv) {
  // The texts name the settings as scenery-bake's do.
  checkrun::start_process(checkrun::RunPresets{.settings_prefix = "SCENERY"});
  checkrun::install_stream_capture();
  checkrun::install_terminate_handler();
  if (argc != 2) return 2;
  return driver::scenario(argv[1]);
}
