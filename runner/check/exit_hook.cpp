// The exit hook. The runner's library links its users with an option that turns each reference
// to exit in the objects of the link into a reference to __wrap_exit below; exits from inside the
// C library (the return from main among them) and from shared libraries are not routed, nor are
// _exit and quick_exit.
#include "runner/check/exit_hook.hpp"

#include <atomic>

extern "C" {

// The C library's exit, named by the link.
[[noreturn]] void __real_exit(int status);

[[noreturn]] void __wrap_exit(int status);

}  // extern "C"

namespace checkrun::detail {

namespace {

std::atomic<ExitHook> exit_hook{nullptr};

}  // namespace

void set_exit_hook(ExitHook hook) noexcept { exit_hook.store(hook); }

}  // namespace checkrun::detail

void __wrap_exit(int status) {
  if (const checkrun::detail::ExitHook hook = checkrun::detail::exit_hook.load()) hook(status);
  __real_exit(status);
}
