// Runs the real check bodies over faulty helpers and prints what a failing check captured.
//
// Usage: checks_fault_driver FAULT CHECK-NAME, or checks_fault_driver FAULT --all. Each check
// runs on a thread named after it with a capture buffer, as the runner runs it. Exit status 0
// when every check run passed, 1 otherwise.
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <checkrun/entry.hpp>

#include "lib/fd_io.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/capture_detail.hpp"
#include "runner/check/failure.hpp"
#include "runner/check/process_start.hpp"
#include "src/bin/scenery-bake/registry.hpp"
#include "tests/programs/faulty_helpers.hpp"

namespace {

bool run_check(const scenery::RegisteredCheck& check) {
  auto buffer = std::make_shared<checkrun::CaptureBuffer>();
  bool passed = true;
  std::thread worker([&] {
    checkrun::set_current_thread_name(check.name);
    checkrun::set_capture(buffer);
    try {
      check.entry();
    } catch (const checkrun::detail::CheckFailure&) {
      passed = false;
    }
    checkrun::set_capture(nullptr);
  });
  worker.join();
  (void)checkrun::write_all(STDOUT_FILENO, buffer->take());
  return passed;
}

}  // namespace

int main(int argc, char** argv) {
  // The texts name the settings as scenery-bake's do.
  checkrun::start_process(checkrun::RunPresets{.settings_prefix = "SCENERY"});
  checkrun::install_stream_capture();
  if (argc != 3) return 2;
  faults::set_active(argv[1]);
  const std::string_view wanted = argv[2];
  bool all_passed = true;
  bool found = false;
  for (const scenery::RegisteredCheck& check : scenery::registered_checks()) {
    if (wanted != "--all" && check.name != wanted) continue;
    found = true;
    if (!run_check(check)) all_passed = false;
  }
  if (!found) return 2;
  return all_passed ? 0 : 1;
}
