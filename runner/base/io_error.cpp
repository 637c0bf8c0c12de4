// Construction and description of I/O errors.
#include "runner/base/io_error.hpp"

#include <cstring>

namespace checkrun {

IoError IoError::from_errno(int code) {
  // strerror_r in its GNU form may return a static string instead of filling the buffer.
  char buf[256];
  const char* text = ::strerror_r(code, buf, sizeof buf);
  return IoError{Kind::Os, code, text};
}

IoError IoError::invalid_data(std::string text) {
  return IoError{Kind::InvalidData, 0, std::move(text)};
}

std::string IoError::describe() const {
  if (kind == Kind::Os) return message + " (os error " + std::to_string(os_code) + ")";
  return message;
}

}  // namespace checkrun
