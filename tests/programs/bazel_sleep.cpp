// The check of the Bazel test's program that runs past any test timeout.
#define CHECKRUN_MODULE "sleep"
#include <checkrun/checkrun.hpp>
#include <chrono>
#include <thread>

CHECKRUN_CHECK(long_wait) {
  checkrun::print("going to sleep\n");
  std::this_thread::sleep_for(std::chrono::minutes(10));
}
