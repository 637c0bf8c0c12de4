// Per-thread capture of printed output.
//
// Each thread may have a capture target: a shared buffer behind a lock. While one is set,
// what the thread writes through std::cout, std::cerr, std::clog and checkrun::print/eprint
// lands in the buffer; without one it goes to descriptors 1 and 2 unbuffered. Direct writes to
// descriptors are never captured. A thread created while a target is current starts with that
// target, however it is created (std::thread, std::jthread, std::async, pthread_create): the
// runner's library links its users with a hook on thread creation (thread_start_hook.cpp).
//
// When a run stops short, the main thread takes the buffers and the lock of direct writes for
// good, waiting only a while for each: a thread that stopped while it held one never gives it
// back.
#ifndef RUNNER_CHECK_CAPTURE_HPP
#define RUNNER_CHECK_CAPTURE_HPP

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace checkrun {

/// The captured bytes of one check, shared by its worker and the threads it starts.
class CaptureBuffer {
 public:
  CaptureBuffer() = default;
  CaptureBuffer(const CaptureBuffer&) = delete;
  CaptureBuffer& operator=(const CaptureBuffer&) = delete;
  ~CaptureBuffer() { release_chunks(); }

  void append(std::string_view bytes);
  /// Moves the bytes out, leaving the buffer empty.
  std::string take();
  /// The lock, for writers that need several appends to stay together.
  std::mutex& mutex() { return mutex_; }
  /// Appends with the lock already held.
  void append_locked(std::string_view bytes) {
    if (chunks_.empty() && bytes_.size() + bytes.size() <= CHUNK) {
      bytes_.append(bytes);
    } else {
      append_chunked(bytes);
    }
  }
  /// Moves the bytes out with the lock already held.
  std::string take_locked();

 private:
  /// Past this many bytes what follows goes into chunks of this size, each mapped for the buffer
  /// alone: a buffer that grew would hold the bytes twice while it copied them over. take() puts
  /// them together once, unmapping each chunk as soon as it is copied, so that the bytes are held
  /// once and one chunk besides.
  static constexpr std::size_t CHUNK = std::size_t{4} << 20;

  struct Chunk {
    char* bytes = nullptr;
    std::size_t used = 0;
  };

  void append_chunked(std::string_view bytes);
  void release_chunks();

  std::mutex mutex_;
  std::string bytes_;
  std::vector<Chunk> chunks_;
};

using CaptureTarget = std::shared_ptr<CaptureBuffer>;

/// The calling thread's capture target, or null.
CaptureTarget current_capture();
/// Sets the calling thread's target (null removes it) and returns the previous one.
CaptureTarget set_capture(CaptureTarget target);
/// Sets the target of a thread just started, which holds it until the thread ends (or sets
/// another): it is let go of after the thread's thread_local destructors have run.
void take_on_capture(CaptureTarget target);

/// Whether std::cout, std::cerr and std::clog have been constructed. The C++ library constructs
/// them, and the locale they need, before main when a translation unit of the program (or of a
/// library it loads) includes <iostream>; in a program where none does, nothing can print through
/// them, and neither the streams nor the locale are set up for nothing.
bool standard_streams_constructed();

/// Routes std::cout, std::cerr and std::clog through the per-thread dispatch, when they have been
/// constructed. Idempotent; called on the main thread at start-up, before any check runs.
void install_stream_capture();

/// Flushes std::cout, std::cerr and std::clog, when they have been constructed.
void flush_standard_streams();

/// The bytes a check whose thread may be stopped for good (a crash; a check still running when the
/// run was interrupted) captured in `buffer`, or nothing when `buffer` is null or its lock stays
/// held (the thread stopped while it held the lock). The lock is kept afterwards, so that nothing
/// else lands in the buffer. Main thread only.
std::string take_crashed_output(CaptureBuffer* buffer);

/// Shuts every other thread out of direct writes to standard output and standard error for the
/// rest of the process, unless the lock of those writes stays held (by the crashed thread).
/// The calling thread's own direct writes go on without the lock either way. Main thread only;
/// later calls do nothing once the lock is held.
void hold_direct_output();

}  // namespace checkrun

#endif
