// Whether the human-readable reports colour, as --color asks.
#ifndef RUNNER_TERMINAL_COLOR_CHOICE_HPP
#define RUNNER_TERMINAL_COLOR_CHOICE_HPP

namespace checkrun {

enum class ColorChoice { Auto, Always, Never };

/// Whether the human-readable reports colour: never → no, always → yes, auto → exactly when
/// output is captured and standard output is a terminal. Pure.
constexpr bool use_color(ColorChoice choice, bool capture_on, bool stdout_is_tty) {
  switch (choice) {
    case ColorChoice::Never: return false;
    case ColorChoice::Always: return true;
    case ColorChoice::Auto: break;
  }
  return capture_on && stdout_is_tty;
}

}  // namespace checkrun

#endif
