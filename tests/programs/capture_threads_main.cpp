// A check program whose checks print only from threads they start, each started another way:
// std::thread, std::jthread, std::async, pthread_create, and a thread started by a started
// thread. None uses the runner's own thread start. With MAIN_THREAD_PRINTS=1 in the environment,
// main first prints from a thread it starts outside any check.
//
// With C_STDIO=1 the checks are instead ones that print through the C library's stdout and
// stderr, mixed with the C++ streams and a direct write, also from a thread they start, and one
// that asks for a buffer for stdout and prints (and, with ABORT_WITH_A_BUFFER=1, then aborts).
// Two more settings go with them: with MAIN_PRINTFS=1 main prints with printf before and after
// the run; with OWN_STDOUT=1 main puts a memory stream of its own in place of stdout before the
// run, and after it prints what that stream took, after the line "own stream:".
//
// With OUTLIVES=1 the checks are two that run one after the other: the first leaves a thread
// running that prints once the second has begun, and the second prints a line of its own.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <checkrun/checkrun.hpp>

// The runner's inside, which a test program may use beside the public header (start_thread
// and the steps come from the public one):
#include "runner/check/capture.hpp"
#include "runner/check/process_start.hpp"
#include "runner/run/runner_main.hpp"

namespace {

bool setting(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string_view(value) == "1";
}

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

checkrun::CheckDescriptor check(std::string_view name, checkrun::CheckFn entry,
                                std::string_view module = "threads") {
  checkrun::CheckDescriptor descriptor;
  descriptor.name = std::string(module) + "::" + std::string(name);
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

// Every way of printing to both streams, numbered in program order; the direct write last.
void interleaved() {
  std::printf("printf %d\n", 1);
  std::cout << "std::cout 2" << std::endl;
  std::puts("puts 3");
  std::fprintf(stdout, "fprintf(stdout) %d\n", 4);
  checkrun::print("checkrun::print 5\n");
  std::fputs("fputs, putchar 6", stdout);
  std::putchar('\n');
  std::fprintf(stderr, "fprintf(stderr) %d\n", 7);
  std::cerr << "std::cerr 8\n";
  std::fwrite("fwrite 9\n", 1, 9, stdout);
  errno = ENOENT;
  std::perror("perror 10");
  const std::string_view direct = "write(1) 11\n";
  checkrun::check_eq(::write(STDOUT_FILENO, direct.data(), direct.size()),
                     static_cast<ssize_t>(direct.size()), checkrun::here());
}

void started_thread() {
  std::thread([] {
    std::printf("printf from a started thread\n");
    std::fprintf(stderr, "fprintf(stderr) from a started thread\n");
  }).join();
  std::puts("puts after the join");
}

// The check asks for stdout to be fully buffered and returns (or, with ABORT_WITH_A_BUFFER=1,
// aborts) after a line: the runner's stream stays unbuffered, so the line is in the check's
// output at once, and no other check ever prints into the buffer.
void with_a_buffer() {
  static char buffer[BUFSIZ];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  std::printf("held in a buffer\n");
  if (setting("ABORT_WITH_A_BUFFER")) std::abort();
}

std::vector<checkrun::CheckDescriptor> stdio_registry() {
  return {
      check("interleaved", interleaved, "stdio"),
      check("started_thread", started_thread, "stdio"),
      check("with_a_buffer", with_a_buffer, "stdio"),
  };
}

// The thread that outlives its check prints once the next check has begun, and that check waits
// until it has.
std::atomic<int> outliving_stage{0};

void leaves_a_thread() {
  std::thread([] {
    while (outliving_stage.load() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    checkrun::print("from the thread its check left running\n");
    outliving_stage.store(2);
  }).detach();
}

void runs_after_it() {
  outliving_stage.store(1);
  while (outliving_stage.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  checkrun::print("the next check's own line\n");
}

std::vector<checkrun::CheckDescriptor> outlives_registry() {
  return {
      check("a_leaves_a_thread", leaves_a_thread, "outlives"),
      check("b_runs_after_it", runs_after_it, "outlives"),
  };
}

}  // namespace

int main(int argc, char** argv) {
  checkrun::start_process();
  if (setting("MAIN_THREAD_PRINTS"))
    std::thread([] { checkrun::print("from a thread of main\n"); }).join();
  const bool main_printfs = setting("MAIN_PRINTFS");
  if (main_printfs) std::printf("printf of main before the run\n");
  char* own_bytes = nullptr;
  std::size_t own_size = 0;
  FILE* const own = setting("OWN_STDOUT") ? open_memstream(&own_bytes, &own_size) : nullptr;
  if (own) stdout = own;
  checkrun::run_main(checkrun::utf8_arguments(argc, argv),
                     setting("OUTLIVES")  ? outlives_registry()
                     : setting("C_STDIO") ? stdio_registry()
                                          : registry(),
                     checkrun::RunPresets{.settings_prefix = "SCENERY", .gated_formats = true});
  if (own) {
    std::fflush(own);
    checkrun::print("own stream:\n" + std::string(own_bytes, own_size));
  }
  if (main_printfs) std::printf("printf of main after the run\n");
  return 0;
}
