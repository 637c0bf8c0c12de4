// Tests of SipHash: the 2-4 variant against the published vectors, the 1-3 variant by its
// structure (no official 1-3 vectors exist).
#include "runner/run/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "runner/run/selection.hpp"

namespace checkrun {
namespace {

constexpr std::uint64_t K0 = 0x0706050403020100ULL;  // key bytes 00..07
constexpr std::uint64_t K1 = 0x0f0e0d0c0b0a0908ULL;  // key bytes 08..0f

std::vector<unsigned char> counting_bytes(std::size_t length) {
  std::vector<unsigned char> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i);
  return bytes;
}

// The worked example of the SipHash paper: key 00..0f, the fifteen bytes 00..0e.
TEST(SipHash24, MatchesThePaperExample) {
  EXPECT_EQ((siphash<2, 4>(counting_bytes(15), K0, K1)), 0xa129ca6149be45e5ULL);
}

// The first seventeen published 64-bit vectors (key 00..0f, message 00..len-1), read as
// little-endian numbers: empty input, every tail length, and exactly one and two blocks.
TEST(SipHash24, MatchesThePublishedVectors) {
  const std::uint64_t vectors[] = {
      0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL,
      0xcf2794e0277187b7ULL, 0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL,
      0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL, 0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL,
      0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL, 0xa129ca6149be45e5ULL,
      0x3f2acc7f57c29bdbULL,
  };
  for (std::size_t length = 0; length < std::size(vectors); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ((siphash<2, 4>(counting_bytes(length), K0, K1)), vectors[length]);
  }
}

// The shuffle's hash is the 1-3 instance of the same code, with a zero key by default.
TEST(SipHash13, IsTheOneThreeInstance) {
  for (const std::size_t length : {0u, 7u, 8u, 15u, 16u, 100u}) {
    SCOPED_TRACE(length);
    const auto bytes = counting_bytes(length);
    EXPECT_EQ(siphash13(bytes), (siphash<1, 3>(bytes, 0, 0)));
    EXPECT_EQ(siphash13(bytes, K0, K1), (siphash<1, 3>(bytes, K0, K1)));
    EXPECT_NE(siphash13(bytes, K0, K1), (siphash<2, 4>(bytes, K0, K1)));
  }
}

// Every key bit and every input length and byte changes the output: no two of these inputs,
// which differ only a little from one another, collide.
TEST(SipHash13, SeparatesNearbyInputs) {
  std::set<std::uint64_t> seen;
  std::size_t inputs = 0;
  for (std::size_t length = 0; length <= 24; ++length) {
    seen.insert(siphash13(std::vector<unsigned char>(length, 0)));
    ++inputs;
  }
  const auto block = counting_bytes(16);
  for (std::size_t byte = 0; byte < block.size(); ++byte) {
    auto changed = block;
    changed[byte] ^= 0x80;
    seen.insert(siphash13(changed));
    ++inputs;
  }
  for (int bit = 0; bit < 64; ++bit) {
    seen.insert(siphash13(block, std::uint64_t{1} << bit, 0));
    seen.insert(siphash13(block, 0, std::uint64_t{1} << bit));
    inputs += 2;
  }
  EXPECT_EQ(seen.size(), inputs);
}

}  // namespace
}  // namespace checkrun
