// The check of the Bazel test's program that runs past any test timeout.
#define CHECKRUN_MODULE "sleep"
#include <chrono>
#include <thread>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(long_wait) {
  checkrun::print("going to sleep\n");
  std::this_thread::sleep_for(std::chrono::minutes(10));
}
