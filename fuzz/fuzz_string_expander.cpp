// Fuzz target: arbitrary capability strings expanded with parameters drawn from the input.
//
// Input layout: one byte whose value modulo 11 is the parameter count (10 tries the limit);
// for each parameter a tag byte, then for an even tag a 32-bit little-endian number, for an
// odd tag a length byte and that many bytes of string; the rest is the capability string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runner/terminal/string_expander.hpp"

namespace {

/// Takes `n` bytes from the front of `in`, or fewer when it runs out.
std::string_view take(std::string_view& in, std::size_t n) {
  const std::string_view out = in.substr(0, n);
  in.remove_prefix(out.size());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.empty()) return 0;
  const std::size_t count = static_cast<unsigned char>(take(in, 1)[0]) % 11;
  std::vector<checkrun::TerminfoValue> params;
  for (std::size_t i = 0; i < count && !in.empty(); ++i) {
    const auto tag = static_cast<unsigned char>(take(in, 1)[0]);
    if (tag % 2 == 0) {
      std::uint32_t bits = 0;
      const std::string_view b = take(in, 4);
      for (std::size_t k = 0; k < b.size(); ++k) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[k])) << (8 * k);
      }
      params.emplace_back(static_cast<std::int32_t>(bits));
    } else {
      const std::string_view len = take(in, 1);
      const std::size_t n = len.empty() ? 0 : static_cast<unsigned char>(len[0]);
      params.emplace_back(std::string(take(in, n)));
    }
  }

  checkrun::StaticVariables statics;
  const auto first = checkrun::expand_parameterized(in, params, statics);
  // Static variables may change the second result but never whether the string is valid.
  const auto second = checkrun::expand_parameterized(in, params, statics);
  if (first.has_value() && params.size() <= 9 && in.find('%') == std::string_view::npos &&
      *first != in) {
    std::abort();  // text without operators comes out as it went in
  }
  const bool syntax_only = !first && first.error().find("stack") == std::string::npos &&
                           first.error().find("needs a") == std::string::npos &&
                           first.error().find("division") == std::string::npos;
  if (syntax_only && second) std::abort();

  const std::string stripped = checkrun::remove_padding(in);
  if (stripped.size() > in.size()) std::abort();
  if (first) (void)checkrun::remove_padding(*first);
  return 0;
}
