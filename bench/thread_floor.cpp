// The floor of the runner benchmark: creates and joins N threads (the first argument) with
// 2 MiB stacks, at most two in flight, each doing nothing; the oldest is joined first.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* nothing(void*) { return nullptr; }

pthread_t start(const pthread_attr_t& attr) {
  pthread_t thread{};
  if (pthread_create(&thread, &attr, nothing, nullptr) != 0) std::abort();
  return thread;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
  pthread_t in_flight[2] = {};
  long started = 0;
  for (; started < count && started < 2; ++started) in_flight[started % 2] = start(attr);
  for (long joined = 0; joined < count; ++joined) {
    pthread_join(in_flight[joined % 2], nullptr);
    if (started < count) in_flight[started++ % 2] = start(attr);
  }
  pthread_attr_destroy(&attr);
  std::printf("%ld threads\n", count);
  return 0;
}
