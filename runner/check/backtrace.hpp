// Backtraces of the failing thread for failure texts: the style setting and the frame layout.
#ifndef RUNNER_CHECK_BACKTRACE_HPP
#define RUNNER_CHECK_BACKTRACE_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace checkrun {

enum class BacktraceStyle { Off, Short, Full };

/// The style a value of the variable asks for: absent or "0" is Off, "full" is Full, anything
/// else (the empty value included) is Short.
BacktraceStyle backtrace_style_from(const char* value);

/// The process's style: its setting (CHECKRUN_BACKTRACE) as the first call finds it, kept from
/// then on.
/// Thread-safe.
BacktraceStyle backtrace_style();

/// One frame of a captured stack.
struct BacktraceFrame {
  std::uintptr_t address = 0;
  std::string name;           ///< demangled symbol name; empty when unknown
  std::string module;         ///< file of the object holding the frame; empty when unknown
  std::uintptr_t offset = 0;  ///< address relative to the module's load address
  std::string file;           ///< source file of the call (debug information), or empty
  int line = 0;               ///< line of the call in `file`

  bool operator==(const BacktraceFrame&) const = default;
};

/// Captures the calling thread's stack, innermost frame (the caller) first, names resolved
/// and demangled: from the program's full symbol table, so functions with internal linkage are
/// named too, with the source line where the build carries debug information. The short style
/// gives only the frames it shows (short_frames), and names no others.
std::vector<BacktraceFrame> capture_backtrace(BacktraceStyle style);

/// Names the frames of a stack recorded as raw program counters, innermost first. Each is a return
/// address, named after the call just before it, except the one at `interrupted`: the very
/// instruction that a signal stopped, named as it is.
std::vector<BacktraceFrame> frames_of(std::span<const std::uintptr_t> pcs,
                                      std::optional<std::size_t> interrupted = std::nullopt);

/// The frames the short style shows: the failure machinery at the top of the stack and the
/// runner's own frames below the check are left out; nothing is shown past `main`.
std::vector<BacktraceFrame> short_frames(const std::vector<BacktraceFrame>& frames);

/// The backtrace block of a failure text, one frame a line, in the given (non-off) style:
///   "stack backtrace:\n" then "  <n>: <name>\n" per frame (short), or
///   "  <n>: <name> [<module>+0x<offset>]\n" per frame, every frame (full). A frame without a
///   name shows as "<unknown>" with its module and offset in both styles. A frame whose source
///   line is known is followed, in both styles, by "      at <file>:<line>\n".
std::string format_backtrace(const std::vector<BacktraceFrame>& frames, BacktraceStyle style);

/// The backtrace block (format_backtrace) of a stack recorded as raw program counters from a
/// signal handler on the thread itself (frames_of), in the given non-off style. The short style
/// leaves out the frames above the interrupted instruction, the handler and the kernel's return
/// path, with the rest of the runner's machinery.
std::string recorded_backtrace(std::span<const std::uintptr_t> pcs,
                               std::optional<std::size_t> interrupted, BacktraceStyle style);

}  // namespace checkrun

#endif
