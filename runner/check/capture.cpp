// Per-thread capture targets and the stream buffers that route printed output to them.
#include "runner/check/capture.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <ostream>
#include <streambuf>
#include <thread>

#include "lib/fd_io.hpp"
#include "runner/check/capture_detail.hpp"

namespace checkrun {

namespace detail {

// The C++ library's standard streams, reached by their link names: <iostream> would construct
// them (and the locale) in every program linking the runner, used or not.
extern std::ostream standard_output asm("_ZSt4cout");
extern std::ostream standard_error asm("_ZSt4cerr");
extern std::ostream standard_log asm("_ZSt4clog");

}  // namespace detail

void CaptureBuffer::append(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  append_locked(bytes);
}

void CaptureBuffer::append_chunked(std::string_view bytes) {
  while (!bytes.empty()) {
    if (chunks_.empty() || chunks_.back().used == CHUNK) {
      void* mapped =
          ::mmap(nullptr, CHUNK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      chunks_.push_back({static_cast<char*>(mapped), 0});
    }
    Chunk& last = chunks_.back();
    const std::size_t taken = std::min(bytes.size(), CHUNK - last.used);
    std::memcpy(last.bytes + last.used, bytes.data(), taken);
    last.used += taken;
    bytes.remove_prefix(taken);
  }
}

void CaptureBuffer::release_chunks() {
  for (const Chunk& chunk : chunks_) (void)::munmap(chunk.bytes, CHUNK);
  chunks_.clear();
}

std::string CaptureBuffer::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return take_locked();
}

std::string CaptureBuffer::take_locked() {
  std::string out = std::move(bytes_);
  bytes_.clear();
  if (chunks_.empty()) return out;
  std::size_t total = out.size();
  for (const Chunk& chunk : chunks_) total += chunk.used;
  // Only the pages written count: the bytes are held once, and one chunk besides.
  std::string whole;
  try {
    whole.reserve(total);
  } catch (const std::bad_alloc&) {
    // No room for the whole: the check's result keeps the first part of its output.
    release_chunks();
    return out;
  }
  whole.append(out);
  std::string().swap(out);
  for (Chunk& chunk : chunks_) {
    whole.append(chunk.bytes, chunk.used);
    (void)::munmap(chunk.bytes, CHUNK);
    chunk.bytes = nullptr;
  }
  chunks_.clear();
  return whole;
}

namespace detail {

constinit thread_local CaptureBuffer* current_buffer = nullptr;

}  // namespace detail

namespace {

// The capture target is per thread by nature: each check's worker prints into its own buffer.
// detail::current_buffer mirrors its pointer for the thread-start hook.
//
// The thread's reference lives in plain thread-local storage, constructed at the first target the
// thread is given: a thread_local shared_ptr would register a destructor with the C++ runtime on
// every thread that touches it, an allocation on a thread that may otherwise allocate nothing.
// A thread started by a check, which keeps the check's target until it ends, lets go of it
// through a thread-specific key instead, after its thread_local destructors (which may still
// print into it). Workers give their target back themselves and never set the key: a thread that
// has set one pays a walk over every key as it ends.
struct alignas(CaptureTarget) TargetStorage {
  unsigned char bytes[sizeof(CaptureTarget)];
};
constinit thread_local TargetStorage target_storage{};
constinit thread_local bool target_constructed = false;

CaptureTarget* constructed_target() {
  return std::launder(reinterpret_cast<CaptureTarget*>(target_storage.bytes));
}

// Run by the C library when a thread that holds a target ends.
void release_target(void*) {
  if (!target_constructed) return;
  detail::current_buffer = nullptr;
  target_constructed = false;
  constructed_target()->~CaptureTarget();
}

pthread_key_t release_key() {
  static const pthread_key_t key = [] {
    pthread_key_t made{};
    // Without a key (the process ran out of them) a thread that ends holding a target keeps it.
    if (::pthread_key_create(&made, release_target) != 0) return pthread_key_t(-1);
    return made;
  }();
  return key;
}

// The calling thread's target, made empty at its first use.
CaptureTarget& current_target() {
  if (!target_constructed) {
    ::new (static_cast<void*>(target_storage.bytes)) CaptureTarget();
    target_constructed = true;
  }
  return *constructed_target();
}

// Standard output and standard error are process-wide; one lock serialises the direct writes
// so that a process-ending failure can shut other threads out of them for good.
std::mutex& direct_output_mutex() {
  // Never destroyed: threads may still print while static destructors run.
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

// Set on the thread that took the lock for good or gave up on it; it must never wait for it.
constinit thread_local bool bypasses_direct_output_lock = false;

void dispatch(int fd, std::string_view bytes) {
  if (bytes.empty()) return;
  if (CaptureBuffer* buffer = detail::current_buffer) {
    buffer->append(bytes);
    return;
  }
  std::unique_lock<std::mutex> lock;
  if (!bypasses_direct_output_lock) lock = std::unique_lock<std::mutex>(direct_output_mutex());
  // Errors end the write silently: there is nowhere left to report them.
  (void)write_all(fd, bytes);
}

// An unbuffered stream buffer: every character or block goes straight to dispatch, so output
// interleaves with direct descriptor writes in program order. It holds no state of its own,
// which keeps it usable from several threads at once.
class DispatchBuf final : public std::streambuf {
 public:
  explicit DispatchBuf(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    dispatch(fd_, std::string_view(&c, 1));
    return ch;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > 0) dispatch(fd_, std::string_view(s, static_cast<std::size_t>(n)));
    // Write errors are ignored: reporting them would leave the stream failed for everyone.
    return n;
  }

 private:
  int fd_;
};

}  // namespace

namespace detail {

std::mutex& direct_output_lock() { return direct_output_mutex(); }

void bypass_direct_output_lock() { bypasses_direct_output_lock = true; }

}  // namespace detail

CaptureTarget current_capture() {
  return target_constructed ? *constructed_target() : CaptureTarget();
}

CaptureTarget set_capture(CaptureTarget target) {
  if (!target && !target_constructed) return CaptureTarget();
  CaptureTarget& own = current_target();
  CaptureTarget previous = std::move(own);
  own = std::move(target);
  detail::current_buffer = own.get();
  return previous;
}

void take_on_capture(CaptureTarget target) {
  const bool held = target != nullptr;
  (void)set_capture(std::move(target));
  if (!held) return;
  if (const pthread_key_t key = release_key(); key != pthread_key_t(-1)) {
    (void)::pthread_setspecific(key, &target_storage);
  }
}

bool standard_streams_constructed() {
  const void* first_word = nullptr;
  std::memcpy(&first_word, static_cast<const void*>(&detail::standard_output), sizeof first_word);
  return first_word != nullptr;
}

void install_stream_capture() {
  // Only the main thread installs, before any check runs.
  static bool installed = false;
  if (installed || !standard_streams_constructed()) return;
  installed = true;
  // The buffers live for the whole process (never destroyed), since the streams keep using
  // them until the very end.
  static DispatchBuf* const out = new DispatchBuf(STDOUT_FILENO);
  static DispatchBuf* const err = new DispatchBuf(STDERR_FILENO);
  detail::standard_output.flush();
  detail::standard_error.flush();
  detail::standard_log.flush();
  detail::standard_output.rdbuf(out);
  detail::standard_error.rdbuf(err);
  detail::standard_log.rdbuf(err);
}

void flush_standard_streams() {
  if (!standard_streams_constructed()) return;
  detail::standard_output.flush();
  detail::standard_error.flush();
  detail::standard_log.flush();
}

void print(std::string_view text) { dispatch(STDOUT_FILENO, text); }

void eprint(std::string_view text) { dispatch(STDERR_FILENO, text); }

namespace {

// How long the main thread waits for a lock that a stopped thread may hold for good.
constexpr int LOCK_ATTEMPTS = 100;
constexpr std::chrono::milliseconds LOCK_PAUSE{2};

// Waits a little for a lock that a stopped thread may hold for good; true when it was taken.
template <class Mutex>
bool try_lock_for_a_while(Mutex& mutex) {
  for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
    if (mutex.try_lock()) return true;
    std::this_thread::sleep_for(LOCK_PAUSE);
  }
  return false;
}

}  // namespace

std::string take_crashed_output(CaptureBuffer* buffer) {
  if (buffer == nullptr || !try_lock_for_a_while(buffer->mutex())) return {};
  return buffer->take_locked();
}

void hold_direct_output() {
  // Taken once: the lock is not recursive, and the caller keeps it for good.
  static bool held = false;
  if (!held) held = try_lock_for_a_while(detail::direct_output_lock());
  // Held or not, this thread writes from now on without waiting for the lock.
  detail::bypass_direct_output_lock();
}

}  // namespace checkrun
