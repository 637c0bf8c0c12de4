// The exit hook. The runner's library links its users with options that turn each reference to
// exit, _exit, _Exit, quick_exit and the exec functions in the objects of the link into a
// reference to the __wrap_ function of the same name below; calls from inside the C library (the
// return from main among them) and from shared libraries are not routed.
#include "runner/check/exit_hook.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <vector>

extern "C" {

// The C library's functions, named by the link.
[[noreturn]] void __real_exit(int status);
[[noreturn]] void __real__exit(int status);
[[noreturn]] void __real__Exit(int status);
[[noreturn]] void __real_quick_exit(int status);
int __real_execve(const char* path, char* const argv[], char* const envp[]);
int __real_execv(const char* path, char* const argv[]);
int __real_execvp(const char* file, char* const argv[]);
int __real_execvpe(const char* file, char* const argv[], char* const envp[]);
int __real_fexecve(int fd, char* const argv[], char* const envp[]);

[[noreturn]] void __wrap_exit(int status);
[[noreturn]] void __wrap__exit(int status);
[[noreturn]] void __wrap__Exit(int status);
[[noreturn]] void __wrap_quick_exit(int status);
int __wrap_execve(const char* path, char* const argv[], char* const envp[]);
int __wrap_execv(const char* path, char* const argv[]);
int __wrap_execvp(const char* file, char* const argv[]);
int __wrap_execvpe(const char* file, char* const argv[], char* const envp[]);
int __wrap_fexecve(int fd, char* const argv[], char* const envp[]);
int __wrap_execl(const char* path, const char* arg, ...);
int __wrap_execlp(const char* file, const char* arg, ...);
int __wrap_execle(const char* path, const char* arg, ...);

}  // extern "C"

namespace checkrun::detail {

namespace {

std::atomic<ExitHook> exit_hook{nullptr};

void call_hook(const char* name, int status, bool replaces) {
  if (const ExitHook hook = exit_hook.load()) hook(ExitCall{name, status, replaces});
}

// The arguments of an execl-style call, from `first` to the null pointer that ends them; `rest`
// is left after that null pointer.
std::vector<char*> list_arguments(const char* first, va_list& rest) {
  std::vector<char*> argv{const_cast<char*>(first)};
  while (argv.back() != nullptr) argv.push_back(va_arg(rest, char*));
  return argv;
}

}  // namespace

void set_exit_hook(ExitHook hook) noexcept { exit_hook.store(hook); }

void real_exit_now(int status) noexcept { __real__Exit(status); }

void real_exit(int status) { __real_exit(status); }

}  // namespace checkrun::detail

using checkrun::detail::call_hook;

void __wrap_exit(int status) {
  call_hook("exit", status, false);
  __real_exit(status);
}

void __wrap__exit(int status) {
  call_hook("_exit", status, false);
  __real__exit(status);
}

void __wrap__Exit(int status) {
  call_hook("_Exit", status, false);
  __real__Exit(status);
}

void __wrap_quick_exit(int status) {
  call_hook("quick_exit", status, false);
  __real_quick_exit(status);
}

int __wrap_execve(const char* path, char* const argv[], char* const envp[]) {
  call_hook("execve", 0, true);
  return __real_execve(path, argv, envp);
}

int __wrap_execv(const char* path, char* const argv[]) {
  call_hook("execv", 0, true);
  return __real_execv(path, argv);
}

int __wrap_execvp(const char* file, char* const argv[]) {
  call_hook("execvp", 0, true);
  return __real_execvp(file, argv);
}

int __wrap_execvpe(const char* file, char* const argv[], char* const envp[]) {
  call_hook("execvpe", 0, true);
  return __real_execvpe(file, argv, envp);
}

int __wrap_fexecve(int fd, char* const argv[], char* const envp[]) {
  call_hook("fexecve", 0, true);
  return __real_fexecve(fd, argv, envp);
}

int __wrap_execl(const char* path, const char* arg, ...) {
  call_hook("execl", 0, true);
  va_list rest;
  va_start(rest, arg);
  std::vector<char*> argv = checkrun::detail::list_arguments(arg, rest);
  va_end(rest);
  return __real_execv(path, argv.data());
}

int __wrap_execlp(const char* file, const char* arg, ...) {
  call_hook("execlp", 0, true);
  va_list rest;
  va_start(rest, arg);
  std::vector<char*> argv = checkrun::detail::list_arguments(arg, rest);
  va_end(rest);
  return __real_execvp(file, argv.data());
}

int __wrap_execle(const char* path, const char* arg, ...) {
  call_hook("execle", 0, true);
  va_list rest;
  va_start(rest, arg);
  std::vector<char*> argv = checkrun::detail::list_arguments(arg, rest);
  char* const* envp = va_arg(rest, char* const*);
  va_end(rest);
  return __real_execve(path, argv.data(), envp);
}
