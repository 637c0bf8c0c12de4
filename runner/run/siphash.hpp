// SipHash with a chosen number of compression and finalisation rounds.
#ifndef RUNNER_RUN_SIPHASH_HPP
#define RUNNER_RUN_SIPHASH_HPP

#include <cstdint>
#include <span>

namespace checkrun {

/// SipHash-c-d of the bytes under the 128-bit key (k0, k1), k0 being the key's first eight
/// bytes read little-endian. Instantiated for 1-3 (the shuffle's hash) and 2-4 (the variant
/// with published test vectors, which exercises the same rounds and padding). Pure.
template <int CompressionRounds, int FinalizationRounds>
std::uint64_t siphash(std::span<const unsigned char> bytes, std::uint64_t k0, std::uint64_t k1);

extern template std::uint64_t siphash<1, 3>(std::span<const unsigned char>, std::uint64_t,
                                            std::uint64_t);
extern template std::uint64_t siphash<2, 4>(std::span<const unsigned char>, std::uint64_t,
                                            std::uint64_t);

/// SipHash-1-3, 64-bit output, key (k0, k1).
std::uint64_t siphash13(std::span<const unsigned char> bytes, std::uint64_t k0 = 0,
                        std::uint64_t k1 = 0);

}  // namespace checkrun

#endif
