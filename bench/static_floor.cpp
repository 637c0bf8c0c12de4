// The floor of a whole run: the least that one thread per check costs. Starts N threads (the
// first argument, default 16), each named, at most two at a time, each sending one message to
// the main thread, which receives every message and joins each thread; linked statically.
#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

namespace {

std::mutex queue_mutex;
std::condition_variable queue_ready;
std::deque<long> queue;

void* send_one(void* arg) {
  const long index = reinterpret_cast<long>(arg);
  const std::string name = "tests::check_" + std::to_string(index);
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  {
    const std::lock_guard lock(queue_mutex);
    queue.push_back(index);
  }
  queue_ready.notify_one();
  return nullptr;
}

pthread_t start(long index) {
  pthread_t thread{};
  if (pthread_create(&thread, nullptr, send_one, reinterpret_cast<void*>(index)) != 0) {
    std::abort();
  }
  return thread;
}

long receive() {
  std::unique_lock lock(queue_mutex);
  queue_ready.wait(lock, [] { return !queue.empty(); });
  const long index = queue.front();
  queue.pop_front();
  return index;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 16;
  pthread_t threads[2] = {};
  long started = 0;
  for (; started < count && started < 2; ++started) threads[started % 2] = start(started);
  long sum = 0;
  for (long done = 0; done < count; ++done) {
    sum += receive();
    pthread_join(threads[done % 2], nullptr);
    if (started < count) {
      threads[started % 2] = start(started);
      ++started;
    }
  }
  std::printf("%ld messages, sum %ld\n", count, sum);
  return 0;
}
