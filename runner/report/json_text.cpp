// The JSON string escaper of the event stream.
#include "runner/report/json_text.hpp"

#include "lib/text.hpp"

namespace checkrun {

std::string json_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (b) {
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      case 0x22: out += "\\\""; break;
      case 0x5C: out += "\\\\"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          out += "\\u";
          out += hex_text(b, HexCase::Lower, 4);
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

}  // namespace checkrun
