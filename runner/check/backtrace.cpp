// Stack capture with execinfo, frames named from the program's own tables, and the short and
// full layouts.
#include "runner/check/backtrace.hpp"

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include <checkrun/checkrun.hpp>

#include "lib/symbolizer.hpp"
#include "lib/text.hpp"
#include "runner/base/settings.hpp"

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

// The frames the short style shows, from `first` on, with `frame_at(i)` the i-th of `count`
// frames: the failure machinery at the top is skipped, and the frames end at the first of the
// runner's own below the failing code (the worker loop, thread starts and so on) or at `main`.
template <typename FrameAt>
std::vector<BacktraceFrame> short_selection(std::size_t first, std::size_t count,
                                            FrameAt&& frame_at) {
  while (first < count && is_failure_machinery(frame_at(first))) ++first;
  std::vector<BacktraceFrame> shown;
  for (std::size_t i = first; i < count; ++i) {
    const BacktraceFrame& frame = frame_at(i);
    if (is_runner_frame(frame.name)) break;
    shown.push_back(frame);
    if (frame.name == "main") break;
  }
  return shown;
}

// The frames of a recorded stack, each named when it is first looked at. The short style looks
// only at the frames down to the end of what it shows, so the tables of objects below them (the
// C library's thread start, say) are never read.
class LazyFrames {
 public:
  LazyFrames(std::span<const std::uintptr_t> pcs, std::optional<std::size_t> interrupted)
      : pcs_(pcs), interrupted_(interrupted), named_(pcs.size()) {}

  std::size_t size() const { return pcs_.size(); }

  const BacktraceFrame& at(std::size_t i) {
    if (!named_[i]) named_[i] = name_frame(pcs_[i], interrupted_ == i);
    return *named_[i];
  }

  std::vector<BacktraceFrame> all(std::size_t first) {
    std::vector<BacktraceFrame> frames;
    frames.reserve(size() - std::min(first, size()));
    for (std::size_t i = first; i < size(); ++i) frames.push_back(at(i));
    return frames;
  }

  std::vector<BacktraceFrame> short_range(std::size_t first) {
    return short_selection(first, size(),
                           [this](std::size_t i) -> const BacktraceFrame& { return at(i); });
  }

 private:
  // A return address points just past the call; look up the call itself so that a call in the
  // last instruction of a function still names that function. The instruction that a signal
  // stopped (`exact`) is looked up as it is.
  static BacktraceFrame name_frame(std::uintptr_t address, bool exact) {
    BacktraceFrame frame;
    frame.address = address;
    const std::uintptr_t lookup = exact || address == 0 ? address : address - 1;
    CodeLocation where = describe_code_address(lookup);
    frame.name = std::move(where.name);
    frame.module = std::move(where.module);
    if (!frame.module.empty()) frame.offset = where.offset + (address - lookup);
    frame.file = std::move(where.file);
    // Files of this source tree are shown relative to it, as failure headers show them.
    frame.file.erase(0,
                     frame.file.size() -
                         detail::source_relative(frame.file, CHECKRUN_DETAIL_SOURCE_ROOT).size());
    frame.line = where.line;
    return frame;
  }

  std::span<const std::uintptr_t> pcs_;
  std::optional<std::size_t> interrupted_;
  std::vector<std::optional<BacktraceFrame>> named_;
};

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

std::vector<BacktraceFrame> capture_backtrace(BacktraceStyle style) {
  std::array<void*, MAX_FRAMES> addresses{};
  const int found = ::backtrace(addresses.data(), MAX_FRAMES);
  const std::size_t count = found > 0 ? static_cast<std::size_t>(found) : 0;
  std::array<std::uintptr_t, MAX_FRAMES> pcs{};
  for (std::size_t i = 0; i < count; ++i) pcs[i] = reinterpret_cast<std::uintptr_t>(addresses[i]);
  LazyFrames frames(std::span<const std::uintptr_t>(pcs.data(), count), std::nullopt);
  // Frames above this function (a sanitizer's interceptor of backtrace, say) are not the
  // caller's concern; they are dropped once this function's own frame is recognised.
  std::size_t first = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (frames.at(i).name == "checkrun::capture_backtrace(checkrun::BacktraceStyle)") {
      first = i + 1;
      break;
    }
  }
  return style == BacktraceStyle::Short ? frames.short_range(first) : frames.all(first);
}

std::vector<BacktraceFrame> frames_of(std::span<const std::uintptr_t> pcs,
                                      std::optional<std::size_t> interrupted) {
  return LazyFrames(pcs, interrupted).all(0);
}

std::vector<BacktraceFrame> short_frames(const std::vector<BacktraceFrame>& frames) {
  return short_selection(0, frames.size(),
                         [&frames](std::size_t i) -> const BacktraceFrame& { return frames[i]; });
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
  LazyFrames frames(pcs, interrupted);
  if (style != BacktraceStyle::Short) return format_backtrace(frames.all(0), style);
  // Above the instruction that the signal stopped lie only the handler and the kernel's return
  // path, which the short style leaves out like the rest of the failure machinery.
  const std::size_t first = interrupted && *interrupted <= frames.size() ? *interrupted : 0;
  return format_backtrace(frames.short_range(first), style);
}

}  // namespace checkrun
