// Standard output with the colour sequences of the terminal, and the choice of sink and colour.
#ifndef RUNNER_TERMINAL_COLOR_SINK_HPP
#define RUNNER_TERMINAL_COLOR_SINK_HPP

#include <memory>
#include <string>

#include "runner/base/environment.hpp"
#include "runner/base/output_sink.hpp"
#include "runner/terminal/color_terminal.hpp"

namespace checkrun {

/// A sink on a descriptor (standard output by default) that writes the colour sequences of its
/// terminal. Bytes are held until a flush or a write holding a line feed, so a coloured word
/// leaves in one write with its sequences and its reset.
class ColorSink final : public OutputSink {
 public:
  explicit ColorSink(ColorTerminal terminal, int fd = 1);
  /// Hands on what is still held; an error then has no one to go to and is dropped.
  ~ColorSink() override;
  ColorSink(const ColorSink&) = delete;
  ColorSink& operator=(const ColorSink&) = delete;

  IoResult write(std::string_view bytes) override;
  IoResult flush() override;
  /// The terminal's foreground sequence; false (nothing written) when it has none for `color`;
  /// an InvalidData error when the capability does not expand.
  std::expected<bool, IoError> set_foreground(Color color) override;
  /// The terminal's reset sequence; false when it has none.
  std::expected<bool, IoError> reset() override;

 private:
  ColorTerminal terminal_;
  int fd_;
  std::string pending_;
};

/// A ColorSink when colour is to be used and the environment names a usable terminal
/// description, else a StdoutSink. Without colour no description is looked for: nothing would
/// show of it. `env` gives values as bytes (see ColorTerminal::from_environment).
std::unique_ptr<OutputSink> make_stdout_sink(const EnvLookup& env, bool color);

}  // namespace checkrun

#endif
