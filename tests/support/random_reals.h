#ifndef TALLIX_TESTS_SUPPORT_RANDOM_REALS_H_
#define TALLIX_TESTS_SUPPORT_RANDOM_REALS_H_

// Seeds and random Reals for property tests. The seed is fixed so that every
// run checks the same sample; TALLIX_TEST_SEED=<number> picks another one.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tallix/real.h"

namespace tallix::testing_support {

inline std::uint64_t TestSeed() {
  if (const char* s = std::getenv("TALLIX_TEST_SEED")) return std::strtoull(s, nullptr, 0);
  return 20240601;
}

// Any six bytes: every exponent, sign and fraction equally likely, zeros
// with a stray fraction or sign included.
inline Real RandomRealPattern(std::mt19937_64& rng) {
  const std::uint64_t bits = rng();
  std::array<std::uint8_t, Real::kSize> bytes{};
  for (int i = 0; i < Real::kSize; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return Real::FromBytes(bytes);
}

inline Real RealFromParts(bool negative, int biased_exponent, std::uint64_t fraction) {
  std::array<std::uint8_t, Real::kSize> bytes{};
  bytes[0] = static_cast<std::uint8_t>(biased_exponent);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  bytes[5] = static_cast<std::uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return Real::FromBytes(bytes);
}

// The Reals where trouble is likeliest: the smallest and largest magnitudes,
// every power of two and its predecessor, and the integers around 2^40, all
// with both signs.
inline std::vector<Real> ExtremeReals() {
  constexpr std::uint64_t kAllOnes = (std::uint64_t{1} << Real::kFractionBits) - 1;
  std::vector<Real> out;
  for (const bool negative : {false, true}) {
    for (int e = 1; e <= 255; ++e) {
      out.push_back(RealFromParts(negative, e, 0));
      out.push_back(RealFromParts(negative, e, 1));
      out.push_back(RealFromParts(negative, e, kAllOnes));
    }
    // 2^40 - 1000 .. 2^40 + 2000: exact up to 2^40, then even integers only.
    for (std::uint64_t f = kAllOnes - 999; f <= kAllOnes; ++f) {
      out.push_back(RealFromParts(negative, 129 + 39, f));
    }
    for (std::uint64_t f = 0; f <= 1000; ++f) out.push_back(RealFromParts(negative, 129 + 40, f));
  }
  return out;
}

}  // namespace tallix::testing_support

#endif  // TALLIX_TESTS_SUPPORT_RANDOM_REALS_H_
