// Placement lines: six-decimal float texts and the one-line JSON form, written to byte sinks.
#include "src/bin/scenery-bake/placement.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "lib/fd_io.hpp"
#include "lib/text.hpp"

namespace scenery {

namespace {

// "-" + 39 integer digits of the largest float + "." + 6 decimals is 47 characters.
constexpr std::size_t FLOAT_TEXT_MAX = 64;
using FloatText = std::array<char, FLOAT_TEXT_MAX>;

// Writes the six-decimal text of `value` into `out` and returns its length. Works in a stack
// buffer so that the line writer forms its eight texts without allocating.
std::size_t six_decimal_into(FloatText& out, float value) {
  if (std::isnan(value)) {
    std::memcpy(out.data(), "NaN", 3);
    return 3;
  }
  if (std::isinf(value)) {
    if (value < 0) {
      std::memcpy(out.data(), "-inf", 4);
      return 4;
    }
    std::memcpy(out.data(), "inf", 3);
    return 3;
  }
  if (value == 0.0f) value = 0.0f;  // negative zero loses its sign; nothing else does
  // to_chars rounds the exact binary value, ties to even, ignoring the locale.
  const auto result =
      std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, 6);
  return static_cast<std::size_t>(result.ptr - out.data());
}

}  // namespace

std::string format_f32_six_sig(float value) {
  FloatText buf;
  return std::string(buf.data(), six_decimal_into(buf, value));
}

std::expected<void, int> FdByteSink::write(std::string_view bytes) {
  return checkrun::write_all(fd_, bytes);
}

std::expected<void, int> BufferByteSink::write(std::string_view bytes) {
  out_->append(bytes);
  return {};
}

std::expected<void, BakeError> write_placement_line(ByteSink& sink, const Placement& p) {
  const std::array<float, 8> floats = {p.x, p.y, p.z, p.qw, p.qx, p.qy, p.qz, p.scale};
  std::array<FloatText, 8> texts;
  std::array<std::size_t, 8> lengths;
  for (std::size_t i = 0; i < floats.size(); ++i)
    lengths[i] = six_decimal_into(texts[i], floats[i]);
  const auto text = [&](std::size_t i) { return std::string_view{texts[i].data(), lengths[i]}; };

  const std::string id = checkrun::hex_text(p.obj_id, checkrun::HexCase::Upper, 8);
  std::array<char, 3 * 10> decimals;  // three 32-bit numbers, at most ten digits each
  const auto decimal = [&](std::size_t slot, std::uint32_t value) {
    char* first = decimals.data() + slot * 10;
    return std::string_view{
        first, static_cast<std::size_t>(std::to_chars(first, first + 10, value).ptr - first)};
  };
  const std::string_view cell_x = decimal(0, p.source_cell_x);
  const std::string_view cell_y = decimal(1, p.source_cell_y);
  const std::string_view obj_idx = decimal(2, p.source_obj_idx);

  // The pieces in line order; each goes to the sink as it comes, and the first failure stops.
  const std::array<std::string_view, 25> pieces = {"{\"obj_id\":\"0x",
                                                   id,
                                                   "\",\"x\":",
                                                   text(0),
                                                   ",\"y\":",
                                                   text(1),
                                                   ",\"z\":",
                                                   text(2),
                                                   ",\"qw\":",
                                                   text(3),
                                                   ",\"qx\":",
                                                   text(4),
                                                   ",\"qy\":",
                                                   text(5),
                                                   ",\"qz\":",
                                                   text(6),
                                                   ",\"scale\":",
                                                   text(7),
                                                   ",\"source_cell_x\":",
                                                   cell_x,
                                                   ",\"source_cell_y\":",
                                                   cell_y,
                                                   ",\"source_obj_idx\":",
                                                   obj_idx,
                                                   "}\n"};
  for (const std::string_view piece : pieces) {
    if (auto written = sink.write(piece); !written)
      return std::unexpected(BakeError::from_os_error(written.error()));
  }
  return {};
}

}  // namespace scenery
