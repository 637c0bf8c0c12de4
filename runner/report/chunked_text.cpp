// Report text handed to its sink in bounded writes.
#include "runner/report/chunked_text.hpp"

#include <algorithm>

namespace checkrun {

void ChunkedText::spill(std::string_view piece) {
  while (buffer_.size() + piece.size() > bound_) {
    const std::size_t room = bound_ - std::min(bound_, buffer_.size());
    buffer_.append(piece.substr(0, room));
    piece.remove_prefix(room);
    write_held();
  }
  buffer_.append(piece);
}

void ChunkedText::write_held() {
  if (error_ && !buffer_.empty()) {
    error_ = sink_->write(buffer_);
    if (error_ && flush_each_) error_ = sink_->flush();
  }
  // Cleared whatever the write gave, keeping the capacity for what follows.
  buffer_.clear();
}

IoResult ChunkedText::finish() {
  if (sink_ == nullptr) return {};
  write_held();
  return error_;
}

}  // namespace checkrun
