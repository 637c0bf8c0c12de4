// Text for the JUnit document: attribute values and CDATA-wrapped output.
#ifndef RUNNER_REPORT_XML_TEXT_HPP
#define RUNNER_REPORT_XML_TEXT_HPP

#include <string>
#include <string_view>

#include "runner/report/chunked_text.hpp"

namespace checkrun {

/// A value for a double-quoted attribute that keeps the document on one line and well-formed,
/// whatever the bytes. Invalid UTF-8 becomes U+FFFD first. The quote, ampersand, both angle
/// brackets, line feed, carriage return and tab become hexadecimal character references
/// ("&#x22;", "&#x26;", "&#x3C;", "&#x3E;", "&#xA;", "&#xD;", "&#x9;"; the last two so that a
/// parser's attribute-value normalisation does not turn them into spaces). Characters that XML
/// cannot carry at all, not even as references, are written as the debug forms write them:
/// NUL as "\0", the other controls below 0x20 as "\u{1b}", U+FFFE and U+FFFF as "\u{fffe}" and
/// "\u{ffff}". Everything else, the apostrophe included, is unchanged. Pure.
std::string xml_attribute_text(std::string_view bytes);

/// Text wrapped as CDATA (bytes that are not well-formed UTF-8 become U+FFFD first), in one or more
/// sections joined by "&#xA;" references, so the result holds no raw line feed. The characters XML
/// cannot carry are first written as the attribute text writes them ("\u{1b}", "\0", "\u{fffe}").
/// Every "]]>" is split as
/// "]]]]><![CDATA[>", every "<?" as "<]]><![CDATA[?", each line feed ends one section and starts
/// the next with "&#xA;" between them, and the empty sections between two consecutive line feeds
/// are left out: "abc\n" gives
/// "<![CDATA[abc]]>&#xA;<![CDATA[]]>", "a\n\nb" gives "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>".
/// The text's own bytes are never dropped, even when they spell "<![CDATA[". Pure.
std::string cdata_wrap(std::string_view text);

/// cdata_wrap, appended to `out` as it goes.
void cdata_wrap_to(std::string_view bytes, ChunkedText& out);

}  // namespace checkrun

#endif
