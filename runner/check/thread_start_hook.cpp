// The thread-start hook: every thread created while a capture target is current starts with that
// target, and every thread created by a thread that belongs to a check belongs to that check too,
// however it is created.
//
// Every program that links the runner is linked with options of the runner's library (see
// runner/check/CMakeLists.txt) that turn each reference to pthread_create, and to the C++
// library's function that starts a std::thread, in the objects of the link into a reference to
// a function below. These hand the creating thread's target to the new thread before the
// thread's own function runs.
//
// Both are needed. pthread_create is the one place every thread creation passes through when
// the C++ library is linked into the program (std::thread, std::jthread and std::async reach it
// inside the library's code) and catches direct calls of the program and of the libraries linked
// into it. When the C++ library is a shared library, its call of pthread_create is outside the
// link; the program's own objects then still reference the library's thread start (the
// std::thread constructor is inline), and that reference is wrapped instead. Sanitizers
// intercept pthread_create under its own name; the real function below is whatever the name
// resolves to, their interceptor included, so they keep seeing every thread.
#include <pthread.h>

#include <cerrno>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "runner/check/capture.hpp"
#include "runner/check/capture_detail.hpp"
#include "runner/check/check_thread.hpp"

extern "C" {

// The C library's pthread_create (or a sanitizer's interceptor of it), named by the link.
int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                          void* arg) noexcept;

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                          void* arg) noexcept;

}  // extern "C"

namespace checkrun::detail {

namespace {

// Whether the calling thread has anything to hand to the threads it creates.
bool has_context() noexcept { return current_buffer != nullptr || current_check.member; }

// What a thread created with a target, or by a check's thread, needs before its own function
// runs.
struct PthreadHandoff {
  void* (*start)(void*);
  void* arg;
  CaptureTarget target;
  CheckMembership check;
};

// The membership a thread created by a check's thread takes on.
CheckMembership started_membership(CheckMembership check) {
  if (check.member) check.started = true;
  return check;
}

void* start_with_capture(void* handoff_arg) {
  auto* handoff = static_cast<PthreadHandoff*>(handoff_arg);
  take_on_capture(std::move(handoff->target));
  current_check = handoff->check;
  void* (*const start)(void*) = handoff->start;
  void* const arg = handoff->arg;
  delete handoff;
  try {
    return start(arg);
  } catch (const CheckFailure&) {
    // A step failed on this thread: its failure text is written and its check will fail; the
    // thread ends here as a worker's check ends at a failed step.
    return nullptr;
  }
}

// Out of line, so that the common path of the wrapper stays a load and a jump.
[[gnu::noinline]] int create_with_capture(pthread_t* thread, const pthread_attr_t* attr,
                                          void* (*start)(void*), void* arg) noexcept {
  auto* handoff = new (std::nothrow)
      PthreadHandoff{start, arg, current_capture(), started_membership(current_check)};
  if (handoff == nullptr) return EAGAIN;
  const int rc = __real_pthread_create(thread, attr, start_with_capture, handoff);
  if (rc != 0) delete handoff;
  return rc;
}

}  // namespace

}  // namespace checkrun::detail

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                          void* arg) noexcept {
  if (!checkrun::detail::has_context()) [[likely]]
    return __real_pthread_create(thread, attr, start, arg);
  return checkrun::detail::create_with_capture(thread, attr, start, arg);
}

#if defined(__GLIBCXX__)

// std::thread::_M_start_thread(std::unique_ptr<std::thread::_State>, void (*)()), the function
// of the C++ library that every std::thread constructor calls, as the plain function it is to
// the platform's calling convention: the thread object first.
using ThreadState = std::thread::_State;
using ThreadStatePtr = std::unique_ptr<ThreadState>;

void real_start_thread(std::thread* self, ThreadStatePtr state, void (*depend)()) __asm__(
    "__real__ZNSt6thread15_M_start_threadESt10unique_ptrINS_6_StateESt14default_deleteIS1_EEPFvvE");
void wrap_start_thread(std::thread* self, ThreadStatePtr state, void (*depend)()) __asm__(
    "__wrap__ZNSt6thread15_M_start_threadESt10unique_ptrINS_6_StateESt14default_deleteIS1_EEPFvvE");

namespace checkrun::detail {

namespace {

// The new thread's work, preceded by taking on the creating thread's target and check.
class StateHandoff final : public ThreadState {
 public:
  StateHandoff(ThreadStatePtr work, CaptureTarget target, CheckMembership check)
      : work_(std::move(work)), target_(std::move(target)), check_(check) {}

  void _M_run() override {
    take_on_capture(std::move(target_));
    current_check = check_;
    try {
      work_->_M_run();
    } catch (const CheckFailure&) {
      // A step failed on this thread: its failure text is written and its check will fail; the
      // thread ends here as a worker's check ends at a failed step.
    }
  }

 private:
  ThreadStatePtr work_;
  CaptureTarget target_;
  CheckMembership check_;
};

// Clears the calling thread's target and check for the thread start, and puts them back when it
// returns or throws.
class SetAsideContext {
 public:
  SetAsideContext() : target_(set_capture(nullptr)), check_(std::exchange(current_check, {})) {}
  SetAsideContext(const SetAsideContext&) = delete;
  SetAsideContext& operator=(const SetAsideContext&) = delete;
  ~SetAsideContext() {
    set_capture(std::move(target_));
    current_check = check_;
  }

 private:
  CaptureTarget target_;
  CheckMembership check_;
};

}  // namespace

}  // namespace checkrun::detail

void wrap_start_thread(std::thread* self, ThreadStatePtr state, void (*depend)()) {
  using namespace checkrun;
  if (!detail::has_context()) [[likely]]
    return real_start_thread(self, std::move(state), depend);
  // Copied first: a thread-local bound straight to make_unique's reference parameter reads as
  // null in instrumented builds.
  const detail::CheckMembership check = detail::started_membership(detail::current_check);
  state = std::make_unique<detail::StateHandoff>(std::move(state), current_capture(), check);
  // The state hands the target on. When the C++ library is linked into the program, its thread
  // start then passes through the pthread_create wrapper as well, which has nothing left to do
  // while the creating thread holds no target and belongs to no check.
  const detail::SetAsideContext set_aside;
  real_start_thread(self, std::move(state), depend);
}

#endif
