// Escaping text for the string values of the JSON event stream.
#ifndef RUNNER_REPORT_JSON_TEXT_HPP
#define RUNNER_REPORT_JSON_TEXT_HPP

#include <string>
#include <string_view>

#include "runner/report/chunked_text.hpp"

namespace checkrun {

/// The bytes escaped for the inside of a JSON string, one byte at a time: \b \t \n \f \r for
/// those controls, \u00xx (lower-case hex) for the other bytes below 0x20 and for 0x7F,
/// \" and \\; every other byte, including those of multi-byte characters and '/', unchanged.
/// The result holds no raw byte below 0x20. Pure.
std::string json_escape(std::string_view bytes);

/// json_escape, appended to `out` as it goes.
void json_escape_to(std::string_view bytes, ChunkedText& out);

/// json_escape of decode_utf8_lossy of the bytes, appended to `out` as it goes: valid UTF-8
/// whatever the bytes.
void json_lossy_escape_to(std::string_view bytes, ChunkedText& out);

}  // namespace checkrun

#endif
