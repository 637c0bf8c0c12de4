// Stack capture with execinfo, frames named from the program's own tables, and the short and
// full layouts.
#include "runner/check/backtrace.hpp"

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "runner/base/settings.hpp"
#include "runner/base/symbolizer.hpp"
#include "runner/base/text.hpp"

namespace checkrun {

namespace {

constexpr int MAX_FRAMES = 128;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Whether the frame is a function of the runner. A function template's name begins with its
// return type ("void checkrun::check_eq<int, int>(...)").
bool is_runner_frame(std::string_view name) {
  if (starts_with(name, "checkrun::")) return true;
  const std::size_t runner = name.find(" checkrun::");
  return runner != std::string_view::npos && runner < name.find_first_of("<(");
}

// Frames that belong to raising and reporting the failure, or to the C++ runtime's terminate
// path, rather than to the failing code.
bool is_failure_machinery(const BacktraceFrame& frame) {
  const std::string_view name = frame.name;
  return is_runner_frame(name) || starts_with(name, "__cxxabiv1::") ||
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
  static const BacktraceStyle style = [] {
    const std::optional<std::string>& value = process_settings()[Setting::Backtrace];
    return backtrace_style_from(value ? value->c_str() : nullptr);
  }();
  return style;
}

std::vector<BacktraceFrame> capture_backtrace() {
  std::array<void*, MAX_FRAMES> addresses{};
  const int found = ::backtrace(addresses.data(), MAX_FRAMES);
  const std::size_t count = found > 0 ? static_cast<std::size_t>(found) : 0;
  std::array<std::uintptr_t, MAX_FRAMES> pcs{};
  for (std::size_t i = 0; i < count; ++i) pcs[i] = reinterpret_cast<std::uintptr_t>(addresses[i]);
  std::vector<BacktraceFrame> frames =
      frames_of(std::span<const std::uintptr_t>(pcs.data(), count));
  // Frames above this function (a sanitizer's interceptor of backtrace, say) are not the
  // caller's concern; they are dropped once this function's own frame is recognised.
  const auto own_frame = std::find_if(frames.begin(), frames.end(), [](const BacktraceFrame& f) {
    return f.name == "checkrun::capture_backtrace()";
  });
  if (own_frame != frames.end()) frames.erase(frames.begin(), own_frame + 1);
  return frames;
}

std::vector<BacktraceFrame> frames_of(std::span<const std::uintptr_t> pcs,
                                      std::optional<std::size_t> interrupted) {
  std::vector<BacktraceFrame> frames;
  frames.reserve(pcs.size());
  for (std::size_t i = 0; i < pcs.size(); ++i) {
    BacktraceFrame frame;
    frame.address = pcs[i];
    // A return address points just past the call; look up the call itself so that a call in
    // the last instruction of a function still names that function. The instruction that a
    // signal stopped is looked up as it is.
    const bool exact = interrupted == i;
    const std::uintptr_t lookup = exact || frame.address == 0 ? frame.address : frame.address - 1;
    CodeLocation where = describe_code_address(lookup);
    frame.name = std::move(where.name);
    frame.module = std::move(where.module);
    if (!frame.module.empty()) frame.offset = where.offset + (frame.address - lookup);
    frame.file = std::move(where.file);
    frame.line = where.line;
    frames.push_back(std::move(frame));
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
    if (is_runner_frame(frame.name)) break;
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
    if (!frame.file.empty()) {
      out += "      at ";
      out += frame.file;
      out += ':';
      out += std::to_string(frame.line);
      out += '\n';
    }
  }
  return out;
}

std::string recorded_backtrace(std::span<const std::uintptr_t> pcs,
                               std::optional<std::size_t> interrupted, BacktraceStyle style) {
  std::vector<BacktraceFrame> frames = frames_of(pcs, interrupted);
  if (style == BacktraceStyle::Short) {
    // Above the instruction that the signal stopped lie only the handler and the kernel's return
    // path, which the short style leaves out like the rest of the failure machinery.
    if (interrupted && *interrupted <= frames.size()) {
      frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(*interrupted));
    }
    frames = short_frames(frames);
  }
  return format_backtrace(frames, style);
}

}  // namespace checkrun
