// The C library's stdout and stderr replaced by streams that print through the dispatch, and the
// hooks that keep the program's code from closing, reopening or buffering them. The runner's
// library links its users with options that turn each reference to fclose, freopen, freopen64,
// setvbuf, setbuf, setbuffer and setlinebuf in the objects of the link into a reference to the
// __wrap_ function of the same name below; calls from inside the C library and from shared
// libraries are not routed.
#include "runner/check/c_stdio_capture.hpp"

#include <cxxabi.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include <checkrun/checkrun.hpp>

extern "C" {

// The C library's functions, named by the link.
int __real_fclose(FILE* stream);
FILE* __real_freopen(const char* path, const char* mode, FILE* stream);
FILE* __real_freopen64(const char* path, const char* mode, FILE* stream);
int __real_setvbuf(FILE* stream, char* buffer, int mode, std::size_t size);
void __real_setbuf(FILE* stream, char* buffer);
void __real_setbuffer(FILE* stream, char* buffer, std::size_t size);
void __real_setlinebuf(FILE* stream);

int __wrap_fclose(FILE* stream);
FILE* __wrap_freopen(const char* path, const char* mode, FILE* stream);
FILE* __wrap_freopen64(const char* path, const char* mode, FILE* stream);
int __wrap_setvbuf(FILE* stream, char* buffer, int mode, std::size_t size);
void __wrap_setbuf(FILE* stream, char* buffer);
void __wrap_setbuffer(FILE* stream, char* buffer, std::size_t size);
void __wrap_setlinebuf(FILE* stream);

}  // extern "C"

namespace checkrun {

namespace {

// The runner's streams, null until they are installed. Set once on the main thread before any
// check runs, read by any thread.
std::atomic<FILE*> runner_stdout{nullptr};
std::atomic<FILE*> runner_stderr{nullptr};

// Called by the C library with the stream locked, on the thread that prints: print and eprint
// dispatch on that thread's target. The return value tells the C library how much was taken;
// an allocation that fails while appending to the capture is a write error. A thread being
// cancelled inside the write unwinds through the C library, which expects that.
template <void (*Print)(std::string_view)>
ssize_t write_through(void* /*cookie*/, const char* bytes, std::size_t size) {
  try {
    Print(std::string_view(bytes, size));
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return -1;
  }
  return static_cast<ssize_t>(size);
}

// Null when the stream cannot be made; the caller then keeps the C library's own.
FILE* dispatching_stream(cookie_write_function_t* write) {
  FILE* stream = ::fopencookie(
      nullptr, "w",
      cookie_io_functions_t{.read = nullptr, .write = write, .seek = nullptr, .close = nullptr});
  if (stream == nullptr) return nullptr;
  if (std::setvbuf(stream, nullptr, _IONBF, 0) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

// The C library's stream on descriptor fd, as the program starts with: anything else (a stream of
// the program's own, or none) was put there by the program and stays.
bool library_stream_on(FILE* stream, int fd) { return stream != nullptr && ::fileno(stream) == fd; }

// Whether `stream` is one of the runner's: the stream is only compared, never read.
bool is_runner_stream(const FILE* stream) {
  return stream != nullptr && (stream == runner_stdout.load(std::memory_order_relaxed) ||
                               stream == runner_stderr.load(std::memory_order_relaxed));
}

}  // namespace

void install_c_stdio_capture() {
  // The C library's streams stay open (std::wcout keeps printing to its stdout) and the new ones
  // are never closed: exit flushes every stream, and unbuffered ones hold nothing by then.
  static const bool installed = [] {
    if (library_stream_on(stdout, STDOUT_FILENO)) {
      std::fflush(stdout);
      if (FILE* out = dispatching_stream(write_through<print>)) {
        runner_stdout.store(out);
        stdout = out;
      }
    }
    if (library_stream_on(stderr, STDERR_FILENO)) {
      std::fflush(stderr);
      if (FILE* err = dispatching_stream(write_through<eprint>)) {
        runner_stderr.store(err);
        stderr = err;
      }
    }
    return true;
  }();
  (void)installed;
}

void reclaim_c_stdio() {
  // Written only when a check changed it: the variables are read by every thread that prints.
  if (FILE* out = runner_stdout.load(std::memory_order_relaxed); out && stdout != out) stdout = out;
  if (FILE* err = runner_stderr.load(std::memory_order_relaxed); err && stderr != err) stderr = err;
}

}  // namespace checkrun

using checkrun::is_runner_stream;

// Closing a runner's stream does nothing: other checks print through it, and it never held a
// descriptor or a buffer to give up.
int __wrap_fclose(FILE* stream) { return is_runner_stream(stream) ? 0 : __real_fclose(stream); }

// A runner's stream cannot be reopened on a file of the check's: it is every check's.
FILE* __wrap_freopen(const char* path, const char* mode, FILE* stream) {
  if (!is_runner_stream(stream)) return __real_freopen(path, mode, stream);
  errno = EPERM;
  return nullptr;
}

FILE* __wrap_freopen64(const char* path, const char* mode, FILE* stream) {
  if (!is_runner_stream(stream)) return __real_freopen64(path, mode, stream);
  errno = EPERM;
  return nullptr;
}

// A runner's stream stays unbuffered: a buffer would hold the bytes of every check that prints,
// and one the check gave would outlive the check. Asking for no buffer is asking for what is.
int __wrap_setvbuf(FILE* stream, char* buffer, int mode, std::size_t size) {
  if (!is_runner_stream(stream)) return __real_setvbuf(stream, buffer, mode, size);
  if (mode == _IONBF) return 0;
  errno = mode == _IOFBF || mode == _IOLBF ? EPERM : EINVAL;
  return EOF;
}

void __wrap_setbuf(FILE* stream, char* buffer) {
  if (!is_runner_stream(stream)) __real_setbuf(stream, buffer);
}

void __wrap_setbuffer(FILE* stream, char* buffer, std::size_t size) {
  if (!is_runner_stream(stream)) __real_setbuffer(stream, buffer, size);
}

void __wrap_setlinebuf(FILE* stream) {
  if (!is_runner_stream(stream)) __real_setlinebuf(stream);
}
