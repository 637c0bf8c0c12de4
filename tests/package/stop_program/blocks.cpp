// A check that blocks until the run is ended, and one that passes.
#define CHECKRUN_MODULE "blocks"
#include <chrono>
#include <thread>

#include <checkrun/checkrun.hpp>

CHECKRUN_CHECK(waits) {
  checkrun::print("waiting\n");
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

CHECKRUN_CHECK(passes) {}
