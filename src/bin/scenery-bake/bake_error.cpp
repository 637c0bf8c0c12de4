// Making, extending and rendering BakeError values, and the once-per-process backtrace decision.
#include "src/bin/scenery-bake/bake_error.hpp"

#include <execinfo.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "lib/symbolizer.hpp"
#include "lib/text.hpp"

namespace scenery {

// Frames are recorded as bare return addresses when the error is made (cheap: no symbol
// lookup, no allocation beyond the vector) and named only when someone asks for the text.
struct BakeError::Frames {
  std::vector<void*> addresses;
  mutable std::once_flag rendered_once;
  mutable std::string rendered;
};

namespace detail {

bool error_backtrace_wanted(const char* error_setting, const char* general_setting) {
  if (error_setting != nullptr) return std::string_view{error_setting} != "0";
  return general_setting != nullptr && std::string_view{general_setting} != "0";
}

std::string os_error_text(int code) {
  // strerror_r in its GNU form may return a static string instead of filling the buffer.
  char buf[256];
  const char* text = ::strerror_r(code, buf, sizeof buf);
  std::string out = text;
  out += " (os error ";
  out += std::to_string(code);
  out += ')';
  return out;
}

}  // namespace detail

namespace {

// Process-wide because the setting is read once, at the first error, and kept for the rest
// of the run: later changes to the environment must not change what errors record.
bool backtrace_enabled() {
  static const bool enabled = detail::error_backtrace_wanted(std::getenv("SCENERY_ERROR_BACKTRACE"),
                                                             std::getenv("SCENERY_BACKTRACE"));
  return enabled;
}

constexpr int MAX_FRAMES = 64;

// Not inlined so that exactly one frame, this one, is ours to drop from the recording.
[[gnu::noinline]] std::vector<void*> record_addresses() {
  std::array<void*, MAX_FRAMES> buffer{};
  const int count = ::backtrace(buffer.data(), MAX_FRAMES);
  if (count <= 1) return {};
  return std::vector<void*>(buffer.begin() + 1, buffer.begin() + count);
}

std::string hex_address(std::uintptr_t value) { return "0x" + checkrun::hex_text(value); }

// One line per frame: "{index:>4}: {function} ({object}+{offset})", or the bare address when
// the object is unknown. Names come from the program's full symbol table, so functions with
// internal linkage are named too.
std::string render_frames(const std::vector<void*>& addresses) {
  std::string out;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    std::string index = std::to_string(i);
    if (index.size() < 4) out.append(4 - index.size(), ' ');
    out += index;
    out += ": ";
    // A return address points after the call; one byte back lies inside the calling function.
    const auto address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    const std::uintptr_t lookup = address == 0 ? 0 : address - 1;
    const checkrun::CodeLocation where = checkrun::describe_code_address(lookup);
    if (!where.module.empty()) {
      out += where.name.empty() ? std::string{"<unknown>"} : where.name;
      out += " (";
      out += where.module;
      out += '+';
      out += hex_address(where.offset + (address - lookup));
      out += ')';
    } else {
      out += hex_address(address);
    }
    out += '\n';
  }
  return out;
}

// Appends `text` with `indent` in front of every line after the first.
void append_continued(std::string& out, std::string_view text, std::string_view indent) {
  std::size_t start = 0;
  while (true) {
    const std::size_t line_feed = text.find('\n', start);
    if (line_feed == std::string_view::npos) {
      out.append(text.substr(start));
      return;
    }
    out.append(text.substr(start, line_feed + 1 - start));
    out.append(indent);
    start = line_feed + 1;
  }
}

}  // namespace

BakeError BakeError::from_message(std::string message) {
  BakeError error;
  error.message_ = std::move(message);
  if (backtrace_enabled()) {
    auto frames = std::make_shared<Frames>();
    frames->addresses = record_addresses();
    error.frames_ = std::move(frames);
  }
  return error;
}

BakeError BakeError::wrap(std::string context, std::string cause) {
  BakeError error = from_message(std::move(context));
  error.causes_.push_back(std::move(cause));
  return error;
}

BakeError BakeError::from_os_error(int code) { return from_message(detail::os_error_text(code)); }

BakeError BakeError::with_context(std::string context) && {
  causes_.insert(causes_.begin(), std::move(message_));
  message_ = std::move(context);
  return std::move(*this);
}

std::optional<std::string> BakeError::backtrace() const {
  if (!frames_) return std::nullopt;
  std::call_once(frames_->rendered_once,
                 [this] { frames_->rendered = render_frames(frames_->addresses); });
  return frames_->rendered;
}

std::string BakeError::debug_form() const {
  std::string out = message_;
  if (!causes_.empty()) {
    out += "\n\nCaused by:";
    const bool numbered = causes_.size() >= 2;
    for (std::size_t i = 0; i < causes_.size(); ++i) {
      out += '\n';
      if (numbered) {
        // "{:>5}: " with the position counted from 0.
        const std::string index = std::to_string(i);
        if (index.size() < 5) out.append(5 - index.size(), ' ');
        out += index;
        out += ": ";
        append_continued(out, causes_[i], "       ");
      } else {
        out += "    ";
        append_continued(out, causes_[i], "    ");
      }
    }
  }
  if (auto trace = backtrace()) {
    std::string_view text = *trace;
    const std::size_t end = text.find_last_not_of(" \t\n\r\v\f");
    text = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    out += "\n\nStack backtrace:\n";
    out += text;
  }
  return out;
}

}  // namespace scenery
