#include "tallix/real.h"

#include <bit>
#include <cstdint>

namespace tallix {

// Read off the bits: a double has room for the 39 fraction bits and the whole
// exponent range, so the fields only move (no ldexp, no rounding).
double Real::ToDouble() const {
  constexpr std::uint64_t kRebias = 1023 - kExponentBias;  // the double's bias less ours
  const std::uint64_t word = Word();
  const std::uint64_t exponent = word & 0xFF;
  const std::uint64_t bits = (word >> 47 & 1) << 63 | (exponent + kRebias) << 52 |
                             (word >> 8 & ((std::uint64_t{1} << kFractionBits) - 1)) << 13;
  return std::bit_cast<double>(exponent == 0 ? 0 : bits);
}

}  // namespace tallix
