// A sink that records each call as an event, for tests of what reaches an output sink.
#ifndef TESTS_BASE_EVENT_SINK_HPP
#define TESTS_BASE_EVENT_SINK_HPP

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "runner/base/output_sink.hpp"

namespace checkrun::testing {

/// Records every call as an event: "write:TEXT", "flush", "fg:N", "reset".
class EventSink : public OutputSink {
 public:
  IoResult write(std::string_view bytes) override {
    events.push_back("write:" + std::string(bytes));
    return {};
  }
  IoResult flush() override {
    events.push_back("flush");
    return {};
  }
  std::expected<bool, IoError> set_foreground(Color color) override {
    events.push_back("fg:" + std::to_string(static_cast<std::uint32_t>(color)));
    return true;
  }
  std::expected<bool, IoError> reset() override {
    events.push_back("reset");
    return true;
  }
  std::vector<std::string> events;
};

}  // namespace checkrun::testing

#endif
