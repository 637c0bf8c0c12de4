// Lossy UTF-8 decoding of captured output.
#include "runner/report/text_decode.hpp"

#include <cstddef>

namespace checkrun {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

struct LeadRule {
  std::size_t length = 0;  ///< 0: the byte cannot start a sequence
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
};

// The second byte's range carries the rules against overlong forms, surrogates and code
// points past U+10FFFF.
LeadRule rule_for(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(bytes[i]);
      ++i;
      continue;
    }
    const LeadRule rule = rule_for(lead);
    std::size_t taken = 1;
    bool complete = rule.length != 0;
    if (complete) {
      for (; taken < rule.length; ++taken) {
        if (i + taken >= bytes.size()) {
          complete = false;
          break;
        }
        const auto b = static_cast<unsigned char>(bytes[i + taken]);
        const unsigned char low = taken == 1 ? rule.second_low : 0x80;
        const unsigned char high = taken == 1 ? rule.second_high : 0xBF;
        if (b < low || b > high) {
          complete = false;
          break;
        }
      }
    }
    if (complete) {
      text.append(bytes.substr(i, rule.length));
    } else {
      text.append(REPLACEMENT);
    }
    i += taken;
  }
  return text;
}

}  // namespace checkrun
