// Placement records, their one-line JSON text, and the six-decimal float text it uses.
#ifndef SRC_BIN_SCENERY_BAKE_PLACEMENT_HPP
#define SRC_BIN_SCENERY_BAKE_PLACEMENT_HPP

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "src/bin/scenery-bake/bake_error.hpp"

namespace scenery {

/// One placed object. A plain value: nothing is checked or normalised.
struct Placement {
  std::uint32_t obj_id = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float qw = 1.0f, qx = 0.0f, qy = 0.0f, qz = 0.0f;
  float scale = 1.0f;
  std::uint32_t source_cell_x = 0;
  std::uint32_t source_cell_y = 0;
  std::uint32_t source_obj_idx = 0;

  bool operator==(const Placement&) const = default;
};

/// Fixed-point text with exactly six decimal places, rounded from the exact binary value to
/// nearest with ties to even, never an exponent (the largest float prints all 39 integer
/// digits). Either zero gives "0.000000"; other negatives keep their sign even when they round
/// to zero ("-0.000000"). NaN gives "NaN", infinities "inf" and "-inf". Locale-independent,
/// pure, thread-safe.
[[nodiscard]] std::string format_f32_six_sig(float value);

/// Where placement lines go: any writable byte stream.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all bytes; on failure the errno value.
  virtual std::expected<void, int> write(std::string_view bytes) = 0;
};

/// An open descriptor (a file, standard output, /dev/full). Retries interrupted and short
/// writes. Does not own the descriptor: it is neither flushed nor closed here.
class FdByteSink final : public ByteSink {
 public:
  explicit FdByteSink(int fd) : fd_(fd) {}
  std::expected<void, int> write(std::string_view bytes) override;

 private:
  int fd_;
};

/// Appends to a string that the caller owns and keeps alive while the sink is used. Never fails.
class BufferByteSink final : public ByteSink {
 public:
  explicit BufferByteSink(std::string& out) : out_(&out) {}
  std::expected<void, int> write(std::string_view bytes) override;

 private:
  std::string* out_;
};

/// Writes one placement as one JSON line ending in "\n", keys in this order:
///   {"obj_id":"0x{8 upper-case hex}","x":..,"y":..,"z":..,"qw":..,"qx":..,"qy":..,"qz":..,
///    "scale":..,"source_cell_x":N,"source_cell_y":N,"source_obj_idx":N}
/// Floats use format_f32_six_sig, integers plain decimal; no spaces anywhere. The eight float
/// texts are formed first, then the pieces go to the sink one after another without buffering
/// of our own. A sink failure stops the writing at once and becomes
/// BakeError::from_os_error(errno) ("{description} (os error {n})", no context); the sink keeps
/// what it accepted. The sink is neither flushed nor closed. Holds no state.
[[nodiscard]] std::expected<void, BakeError> write_placement_line(ByteSink& sink,
                                                                  const Placement& p);

}  // namespace scenery

#endif
