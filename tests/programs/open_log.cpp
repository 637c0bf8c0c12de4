// A preloaded library that writes the path of every file the program opens through the C
// library's open functions, one a line, to the file named by OPEN_LOG; the open itself goes on
// as asked, and a failed one is not written. Tests use it to see which files a run reads.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

void note(const char* path) {
  const char* log = std::getenv("OPEN_LOG");
  if (log == nullptr || path == nullptr) return;
  const long fd =
      ::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const int out = static_cast<int>(fd);
  [[maybe_unused]] const ssize_t a = ::write(out, path, std::strlen(path));
  [[maybe_unused]] const ssize_t b = ::write(out, "\n", 1);
  ::close(out);
}

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int open_at(int dir, const char* path, int flags, mode_t mode) {
  const long fd = ::syscall(SYS_openat, dir, path, flags, mode);
  if (fd >= 0) note(path);
  return static_cast<int>(fd);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(dir, path, flags, mode);
}

}  // extern "C"
