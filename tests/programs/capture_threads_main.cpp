// A check program whose checks print only from threads they start, each started another way:
// std::thread, std::jthread, std::async, pthread_create, and a thread started by a started
// thread. None uses the runner's own thread start. With MAIN_THREAD_PRINTS=1 in the environment,
// main first prints from a thread it starts outside any check.
#include <pthread.h>

#include <checkrun/checkrun.hpp>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The runner's inside, which a test program may use beside the public header (start_thread
// and the steps come from the public one):
#include "runner/check/capture.hpp"
#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"

namespace {

void async() {
  std::future<void> done =
      std::async(std::launch::async, [] { std::cout << "from std::async" << std::endl; });
  done.get();
}

void grandchild() {
  std::thread child([] {
    checkrun::print("from a child thread\n");
    std::thread([] { checkrun::print("from a grandchild thread\n"); }).join();
  });
  child.join();
}

void jthread() {
  std::jthread([] { checkrun::print("from a std::jthread\n"); });
}

void* print_from_pthread(void*) {
  checkrun::eprint("from pthread_create\n");
  return nullptr;
}

void raw_pthread() {
  pthread_t thread;
  checkrun::check_eq(::pthread_create(&thread, nullptr, print_from_pthread, nullptr), 0,
                     checkrun::here());
  ::pthread_join(thread, nullptr);
}

void std_thread() {
  std::thread([] { checkrun::print("from a std::thread\n"); }).join();
}

checkrun::CheckDescriptor check(std::string name, checkrun::CheckFn entry) {
  checkrun::CheckDescriptor descriptor;
  descriptor.name = "threads::" + name;
  descriptor.source_path = checkrun::here().path;
  descriptor.entry = entry;
  return descriptor;
}

// In ascending byte order of the names, as a registry is.
std::vector<checkrun::CheckDescriptor> registry() {
  return {
      check("async", async),           check("grandchild", grandchild),
      check("jthread", jthread),       check("raw_pthread", raw_pthread),
      check("std_thread", std_thread),
  };
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  if (const char* value = std::getenv("MAIN_THREAD_PRINTS");
      value && std::string_view(value) == "1")
    std::thread([] { checkrun::print("from a thread of main\n"); }).join();
  checkrun::run_main(checkrun::utf8_arguments(argc, argv), registry(),
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  return 0;
}
