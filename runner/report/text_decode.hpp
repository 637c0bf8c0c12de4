// Turning captured bytes into text for the reports.
#ifndef RUNNER_REPORT_TEXT_DECODE_HPP
#define RUNNER_REPORT_TEXT_DECODE_HPP

#include <string>
#include <string_view>

#include "runner/report/chunked_text.hpp"

namespace checkrun {

/// U+FFFD in UTF-8, which stands for each ill-formed subpart.
inline constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

/// The bytes as UTF-8 text: well-formed sequences are copied, and each maximal ill-formed
/// subpart (a byte that cannot start a sequence, or a started sequence cut short) becomes one
/// U+FFFD. So "\xE2\x82A" gives U+FFFD then "A", and "\xF0\x80" gives two U+FFFD. A sequence cut
/// short at the end reads as it does before an ASCII byte, so decoding two texts one after the
/// other gives the decoding of both together whenever the second starts with an ASCII byte. Pure.
std::string decode_utf8_lossy(std::string_view bytes);

/// decode_utf8_lossy, appended to `out` as it goes.
void decode_utf8_lossy_to(std::string_view bytes, ChunkedText& out);

}  // namespace checkrun

#endif
