// Stack capture with execinfo and dladdr, demangling, and the short and full layouts.
#include "runner/check/backtrace.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runner/base/text.hpp"

namespace checkrun {

namespace {

constexpr int MAX_FRAMES = 128;

std::string demangle(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                             std::free);
  if (status == 0 && out) return std::string(out.get());
  return std::string(symbol);
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Frames that belong to raising and reporting the failure, or to the C++ runtime's terminate
// path, rather than to the failing code.
bool is_failure_machinery(const BacktraceFrame& frame) {
  const std::string_view name = frame.name;
  return starts_with(name, "checkrun::") || starts_with(name, "__cxxabiv1::") ||
         starts_with(name, "std::terminate") || starts_with(name, "__cxa_") ||
         starts_with(name, "__gxx_personality") || starts_with(name, "_Unwind_");
}

}  // namespace

BacktraceStyle backtrace_style_from(const char* value) {
  if (value == nullptr || std::strcmp(value, "0") == 0) return BacktraceStyle::Off;
  if (std::strcmp(value, "full") == 0) return BacktraceStyle::Full;
  return BacktraceStyle::Short;
}

BacktraceStyle backtrace_style() {
  // Read once per process: a run shows every failure in the same style.
  static const BacktraceStyle style =
      backtrace_style_from(std::getenv(std::string(BACKTRACE_VARIABLE).c_str()));
  return style;
}

std::vector<BacktraceFrame> capture_backtrace() {
  std::array<void*, MAX_FRAMES> addresses{};
  const int count = ::backtrace(addresses.data(), MAX_FRAMES);
  std::vector<BacktraceFrame> frames;
  frames.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  // Frames above this function (a sanitizer's interceptor of backtrace, say) are not the
  // caller's concern; they are dropped once this function's own frame is recognised.
  const auto self = reinterpret_cast<std::uintptr_t>(&capture_backtrace);
  std::size_t own_frame = 0;
  bool own_frame_found = false;
  for (int i = 0; i < count; ++i) {
    BacktraceFrame frame;
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[static_cast<std::size_t>(i)]);
    // A return address points just past the call; look up the call itself so that a call in
    // the last instruction of a function still names that function.
    const std::uintptr_t lookup = frame.address > 0 ? frame.address - 1 : 0;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(lookup), &info) != 0) {
      if (info.dli_sname != nullptr) frame.name = demangle(info.dli_sname);
      if (info.dli_fname != nullptr) frame.module = info.dli_fname;
      frame.offset = frame.address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
      if (!own_frame_found && reinterpret_cast<std::uintptr_t>(info.dli_saddr) == self) {
        own_frame = frames.size();
        own_frame_found = true;
      }
    }
    frames.push_back(std::move(frame));
  }
  if (own_frame_found) {
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(own_frame + 1));
  }
  return frames;
}

std::vector<BacktraceFrame> short_frames(const std::vector<BacktraceFrame>& frames) {
  std::size_t first = 0;
  while (first < frames.size() && is_failure_machinery(frames[first])) ++first;
  std::vector<BacktraceFrame> shown;
  for (std::size_t i = first; i < frames.size(); ++i) {
    const BacktraceFrame& frame = frames[i];
    // The runner's frames below the failing code: the worker loop, thread starts and so on.
    if (starts_with(frame.name, "checkrun::")) break;
    shown.push_back(frame);
    if (frame.name == "main") break;
  }
  return shown;
}

std::string format_backtrace(const std::vector<BacktraceFrame>& frames, BacktraceStyle style) {
  std::string out = "stack backtrace:\n";
  std::size_t index = 0;
  for (const BacktraceFrame& frame : frames) {
    out += "  ";
    out += std::to_string(index++);
    out += ": ";
    out += frame.name.empty() ? std::string("<unknown>") : frame.name;
    // A frame without a name is still shown with its place, so that it can be looked up.
    if (style == BacktraceStyle::Full || frame.name.empty()) {
      if (frame.module.empty()) {
        out += " [0x" + hex_text(frame.address) + "]";
      } else {
        out += " [" + frame.module + "+0x" + hex_text(frame.offset) + "]";
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace checkrun
