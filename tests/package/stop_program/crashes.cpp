// Two checks that crash at the same moment, and one that crashes on a thread it started.
#define CHECKRUN_MODULE "crash"
#include <atomic>
#include <chrono>
#include <thread>

#include <checkrun/checkrun.hpp>

namespace {

// Both crashing checks wait for each other (a second at most), so that they fault together.
std::atomic<int> arrived{0};
void wait_for_the_other() {
  arrived.fetch_add(1);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (arrived.load() < 2 && std::chrono::steady_clock::now() < give_up) {
  }
}

[[gnu::noinline]] void dereference_null() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

}  // namespace

CHECKRUN_CHECK(divides_by_zero) {
  checkrun::print("dividing\n");
  wait_for_the_other();
  volatile int numerator = 1;
  volatile int zero = 0;
  checkrun::print(std::to_string(numerator / zero));
}

CHECKRUN_CHECK(dereferences_null) {
  checkrun::print("dereferencing\n");
  wait_for_the_other();
  dereference_null();
}

CHECKRUN_CHECK(in_a_thread) {
  checkrun::print("starting a thread\n");
  std::thread([] { dereference_null(); }).join();
}
