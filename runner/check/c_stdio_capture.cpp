// The C library's stdout and stderr replaced by streams that print through the dispatch.
#include "runner/check/c_stdio_capture.hpp"

#include <cxxabi.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include <checkrun/checkrun.hpp>

namespace checkrun {

namespace {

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

}  // namespace

void install_c_stdio_capture() {
  // The C library's streams stay open (std::wcout keeps printing to its stdout) and the new ones
  // are never closed: exit flushes every stream, and unbuffered ones hold nothing by then.
  static const bool installed = [] {
    if (library_stream_on(stdout, STDOUT_FILENO)) {
      std::fflush(stdout);
      if (FILE* out = dispatching_stream(write_through<print>)) stdout = out;
    }
    if (library_stream_on(stderr, STDERR_FILENO)) {
      std::fflush(stderr);
      if (FILE* err = dispatching_stream(write_through<eprint>)) stderr = err;
    }
    return true;
  }();
  (void)installed;
}

void flush_c_stdio() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace checkrun
