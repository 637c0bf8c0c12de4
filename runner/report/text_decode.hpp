// Turning captured bytes into text for the reports.
#ifndef RUNNER_REPORT_TEXT_DECODE_HPP
#define RUNNER_REPORT_TEXT_DECODE_HPP

#include <string>
#include <string_view>

namespace checkrun {

/// The bytes as UTF-8 text: well-formed sequences are copied, and each maximal ill-formed
/// subpart (a byte that cannot start a sequence, or a started sequence cut short) becomes one
/// U+FFFD. So "\xE2\x82A" gives U+FFFD then "A", and "\xF0\x80" gives two U+FFFD. Pure.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace checkrun

#endif
