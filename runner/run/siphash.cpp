// SipHash: the ARX rounds, the message blocks with their length byte, and finalisation.
#include "runner/run/siphash.hpp"

#include <cstddef>

namespace checkrun {

namespace {

// Computes a keyed 64-bit hash of a byte sequence. The key seeds four state words, the input is
// absorbed in eight-byte blocks followed by one closing block, and further rounds without input
// mix the state before it is folded into the result. Rotation counts must stay within 1 to 63, as
// a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  template <int Rounds>
  void absorb(std::uint64_t block) {
    v3 ^= block;
    for (int i = 0; i < Rounds; ++i) round();
    v0 ^= block;
  }
};

// Assembling the value byte by byte makes it independent of the host's byte order and of p's
// alignment; count is at most 8.
std::uint64_t load_le(const unsigned char* p, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return value;
}

}  // namespace

template <int CompressionRounds, int FinalizationRounds>
std::uint64_t siphash(std::span<const unsigned char> bytes, std::uint64_t k0, std::uint64_t k1) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  // For 13 bytes whole is 8: the loop absorbs one block, and the closing block takes the other 5
  // bytes.
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    s.absorb<CompressionRounds>(load_le(bytes.data() + at, 8));
  }
  // The last block holds the remaining bytes and, in its top byte, the length modulo 256.
  const std::uint64_t last = load_le(bytes.data() + whole, bytes.size() - whole) |
                             (static_cast<std::uint64_t>(bytes.size()) << 56);
  s.absorb<CompressionRounds>(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < FinalizationRounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The template's body is visible in this source file only, so another pair of rounds needs its own
// instantiation here to link.
template std::uint64_t siphash<1, 3>(std::span<const unsigned char>, std::uint64_t, std::uint64_t);
template std::uint64_t siphash<2, 4>(std::span<const unsigned char>, std::uint64_t, std::uint64_t);

std::uint64_t siphash13(std::span<const unsigned char> bytes, std::uint64_t k0, std::uint64_t k1) {
  return siphash<1, 3>(bytes, k0, k1);
}

}  // namespace checkrun
