// Writing failure texts: thread names, the header, the one-time note, backtraces, terminate.
#include "runner/check/failure.hpp"

#include <cxxabi.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <typeinfo>

#include <checkrun/checkrun.hpp>

#include "lib/fd_io.hpp"
#include "runner/base/settings.hpp"
#include "runner/check/backtrace.hpp"
#include "runner/check/capture.hpp"
#include "runner/check/capture_detail.hpp"
#include "runner/check/check_thread.hpp"
#include "runner/check/memory_reserve.hpp"
#include "runner/check/process_end.hpp"
#include "runner/check/process_start.hpp"
#include "runner/check/section.hpp"

namespace checkrun {

namespace {

constexpr std::string_view FAILURE_VERB = "failed";
// Header and message are formed here first, so that they reach a shared standard error in one
// write when they fit.
constexpr std::size_t SINGLE_WRITE_LIMIT = 512;
// The kernel keeps at most 15 bytes of a thread name.
constexpr std::size_t KERNEL_NAME_LIMIT = 15;

// The calling thread's name as set_current_thread_name was given it (the text stays its caller's):
// plain pointers, so that naming a thread neither allocates nor registers a destructor.
constinit thread_local const char* thread_name_data = nullptr;
constinit thread_local std::size_t thread_name_size = 0;
// Set while this thread writes a failure text; a failure raised meanwhile shows everything.
thread_local bool writing_failure = false;
// The capture buffer whose lock this thread holds while it writes a failure text into it.
thread_local CaptureBuffer* held_buffer = nullptr;
thread_local bool in_terminate = false;
// Set for good once a thread has entered the terminate handler: the abort that follows is
// that handler's own ending, not a crash of a check.
std::atomic<bool> terminating{false};
// Told of a terminate before the abort (the crash guard, which lets the run finish its files).
std::atomic<detail::TerminateHook> terminate_hook{nullptr};

// Process-wide so that exactly one failure text of the whole process carries the note.
std::atomic<bool> note_pending{true};

// Process-wide so that failure texts (and their backtraces) of checks failing at the same
// moment never interleave. Recursive: a failure raised while this thread writes one (through
// std::terminate) must still be able to report.
std::recursive_mutex& failure_output_mutex() {
  static std::recursive_mutex* const mutex = new std::recursive_mutex;
  return *mutex;
}

// Where one failure text goes: the capture buffer (its lock held by the caller) or fd 2.
struct Destination {
  CaptureBuffer* buffer = nullptr;

  void write(std::string_view bytes) const {
    if (buffer != nullptr) {
      buffer->append_locked(bytes);
    } else {
      (void)write_all(STDERR_FILENO, bytes);
    }
  }
};

std::string kernel_thread_name(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  if (name.size() <= KERNEL_NAME_LIMIT) return std::string(name);
  std::size_t end = KERNEL_NAME_LIMIT;
  // Cut before a continuation byte so that a UTF-8 character is never split.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end));
}

// The header "thread 'NAME' (TID) failed at PATH:LINE:COL:", the message and the section line
// (empty outside sections); with `of_check`, a thread of no name of its own is named by its
// check: "thread '<unnamed>' of check NAME (TID)".
void write_header_and_message(const Destination& out, std::string_view name, pid_t thread_id,
                              const SourcePos& pos, std::string_view message,
                              std::string_view of_check = {}, std::string_view section = {}) {
  const std::string tid = std::to_string(thread_id);
  const std::string line = std::to_string(pos.line);
  const std::string col = std::to_string(pos.col);
  const std::string_view of = of_check.empty() ? "" : " of check ";
  const std::array<std::string_view, 20> pieces = {
      "\n",   "thread '", name, "'",  of,  of_check, " (",  tid,     ") ", FAILURE_VERB,
      " at ", pos.path,   ":",  line, ":", col,      ":\n", message, "\n", section};
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (total <= SINGLE_WRITE_LIMIT) {
    std::array<char, SINGLE_WRITE_LIMIT> text{};
    std::size_t used = 0;
    for (std::string_view piece : pieces) {
      piece.copy(text.data() + used, piece.size());
      used += piece.size();
    }
    out.write(std::string_view(text.data(), used));
  } else {
    for (std::string_view piece : pieces) out.write(piece);
  }
}

std::string demangled_type_name(const std::type_info* type) {
  if (type == nullptr) return "<unknown type>";
  int status = 0;
  char* text = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  // It allocates with malloc, which knows nothing of the reserve: out of memory, it is let go of.
  while (status == -1 && release_memory_reserve()) {
    text = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  }
  std::string name = (status == 0 && text != nullptr) ? std::string(text) : type->name();
  std::free(text);
  return name;
}

std::string describe_terminate() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "std::terminate was called without an active exception";
  std::string text = "std::terminate was called with an uncaught exception of type `" +
                     demangled_type_name(abi::__cxa_current_exception_type()) + "`";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    text += ": ";
    text += error.what();
  } catch (...) {
  }
  return text;
}

}  // namespace

namespace detail {

// Named (external linkage) so that backtraces can recognise it as part of the failure machinery.
[[noreturn]] void terminate_handler() noexcept {
  if (in_terminate) end_by_abort();
  const RunnerCodeScope runner_code;
  in_terminate = true;
  terminating.store(true);
  const std::string message = describe_terminate();
  // Taken for good: no other thread's output may follow this report. A forked child has only
  // this thread, and the lock may have been held by one of the parent's.
  const bool child = in_forked_child();
  if (!child) direct_output_lock().lock();
  const CaptureTarget target = set_capture(nullptr);
  std::string captured;
  // In a child that a check forked, the captured bytes are a copy of the parent's: the parent
  // reports them.
  if (target && !child) {
    // When the terminate interrupted a failure text being written into this very buffer, this
    // thread already holds its lock.
    captured = held_buffer == target.get() ? target->take_locked() : target->take();
    (void)write_all(STDOUT_FILENO, captured);
  }
  const CheckMembership own = current_check;
  if (own.member && own.check != nullptr) {
    // A check's thread: the text names the check and its place, not this handler's. A thread the
    // check started without naming it is named by its check.
    const CheckDescriptor& check = *own.check;
    const SourcePos pos{check.source_path, static_cast<std::uint32_t>(check.start_line),
                        static_cast<std::uint32_t>(check.start_col)};
    const bool unnamed = own.started && thread_name_data == nullptr;
    write_failure_text_as(pos, message, current_thread_name(), unnamed ? check.name : "");
  } else {
    write_failure_text(here(), message);
  }
  if (const TerminateHook hook = terminate_hook.load(); hook != nullptr && !child)
    hook(message, captured);
  end_by_abort();
}

bool process_terminating() noexcept { return terminating.load(); }

void set_terminate_hook(TerminateHook hook) noexcept { terminate_hook.store(hook); }

}  // namespace detail

void set_current_thread_name(std::string_view name) {
  thread_name_data = name.data();
  thread_name_size = name.size();
  const std::string kernel = kernel_thread_name(name);
  // Naming the kernel thread only helps debuggers and ps; a failure changes nothing here.
  (void)::pthread_setname_np(::pthread_self(), kernel.c_str());
}

std::string current_thread_name() {
  if (thread_name_data != nullptr) return std::string(thread_name_data, thread_name_size);
  if (::gettid() == ::getpid()) return "main";
  return "<unnamed>";
}

void write_failure_text(const SourcePos& pos, std::string_view message) {
  write_failure_text_as(pos, message, current_thread_name(), {});
}

void write_failure_text_as(const SourcePos& pos, std::string_view message, std::string_view name,
                           std::string_view of_check) {
  // Written on the check's behalf: out of memory, the text comes from the reserve.
  const RunnerCodeScope runner_code;
  const bool nested = writing_failure;
  const BacktraceStyle style = nested ? BacktraceStyle::Full : backtrace_style();
  const CaptureTarget target = current_capture();
  CaptureBuffer* const buffer = target.get();

  std::unique_lock<std::mutex> buffer_lock;
  if (buffer != nullptr && held_buffer != buffer) {
    buffer_lock = std::unique_lock<std::mutex>(buffer->mutex());
  }
  CaptureBuffer* const previous_held = held_buffer;
  held_buffer = buffer;
  writing_failure = true;
  struct Restore {
    CaptureBuffer* held;
    bool writing;
    ~Restore() {
      held_buffer = held;
      writing_failure = writing;
    }
  } restore{previous_held, nested};

  // In a child that a check forked, the lock may have been held by a thread of the parent, which
  // the child does not have; the child's text is its own and needs no lock.
  std::unique_lock<std::recursive_mutex> lock(failure_output_mutex(), std::defer_lock);
  if (!in_forked_child()) lock.lock();
  const Destination out{buffer};
  write_header_and_message(out, name, ::gettid(), pos, message, of_check, current_section_line());
  if (style == BacktraceStyle::Off) {
    if (note_pending.exchange(false)) out.write(backtrace_note_line());
    return;
  }
  out.write(format_backtrace(capture_backtrace(style), style));
}

void write_failure_text_of(std::string_view thread, pid_t thread_id, const SourcePos& pos,
                           std::string_view message, std::span<const std::uintptr_t> stack,
                           std::optional<std::size_t> interrupted) {
  const BacktraceStyle style = backtrace_style();
  const std::string backtrace =
      style == BacktraceStyle::Off ? std::string() : recorded_backtrace(stack, interrupted, style);
  // The other thread may have stopped while it held the lock, and then never gives it back: wait
  // a little for it, then write regardless.
  std::unique_lock<std::recursive_mutex> lock(failure_output_mutex(), std::defer_lock);
  for (int attempt = 0; attempt < 100 && !lock.try_lock(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const Destination out{};
  write_header_and_message(out, thread, thread_id, pos, message);
  if (style != BacktraceStyle::Off) {
    out.write(backtrace);
  } else if (note_pending.exchange(false)) {
    out.write(backtrace_note_line());
  }
}

std::string backtrace_note_line() {
  return "note: run with `" + process_settings().variable(Setting::Backtrace) +
         "=1` environment variable to display a backtrace\n";
}

std::string current_exception_text() {
  const std::string type = demangled_type_name(abi::__cxa_current_exception_type());
  std::string text = "`" + type + "`";
  try {
    throw;
  } catch (const std::exception& error) {
    // A what() that only repeats the type's name ("std::bad_alloc") says nothing more.
    if (type != error.what()) {
      text += ": ";
      text += error.what();
    }
  } catch (...) {
  }
  return text;
}

namespace {

// A failing step in a child that a check forked (the pattern of a check of how code dies): the
// text goes to the child's own standard error, and the child ends at once with the failure
// status, so that neither its text nor anything of the run's report is taken for the parent's.
[[noreturn]] void fail_in_forked_child(const SourcePos& pos, std::string_view message) {
  // The capture buffer is a copy of the parent's, and the text is the child's own.
  (void)set_capture(nullptr);
  write_failure_text(pos, message);
  end_now(FAILURE_STATUS);
}

}  // namespace

void detail::fail_check(const SourcePos& pos, std::string_view message) {
  if (in_forked_child()) fail_in_forked_child(pos, message);
  write_failure_text(pos, message);
  // On a thread the check started, the check fails however that thread's end is handled.
  if (const CheckMembership own = current_check; own.member && own.started)
    note_check_failed(own.id);
  throw CheckFailure{};
}

namespace {

// How many fixtures the thread is tearing down (one inside another's destructor makes two).
thread_local int tear_downs = 0;

}  // namespace

void detail::enter_tear_down() noexcept { ++tear_downs; }
void detail::leave_tear_down() noexcept { --tear_downs; }
bool detail::in_tear_down() noexcept { return tear_downs > 0; }

void detail::note_failure(const SourcePos& pos, std::string_view message) {
  if (in_forked_child()) fail_in_forked_child(pos, message);
  write_failure_text(pos, message);
  // Outside any check there is nothing to fail; the text stands on its own.
  if (const CheckMembership own = current_check; own.member) note_check_failed(own.id);
}

void fail_main(const SourcePos& pos, std::string_view message) {
  // The runner's own failures always go to standard error, even from a check run in place.
  set_capture(nullptr);
  write_failure_text(pos, message);
  // Our own output is unbuffered, so nothing is lost.
  end_now(FAILURE_STATUS);
}

void install_terminate_handler() {
  std::set_terminate(detail::terminate_handler);
  // A check that takes all the memory there is still gets its failure text and its report.
  install_memory_reserve();
}

}  // namespace checkrun
