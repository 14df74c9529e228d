#include "component/numbers/load_store.h"

#include <bit>
#include <cstdint>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {

namespace detail {

void ThrowStoreOverflow() { throw EOverflow(); }

}  // namespace detail

// As StoreReal of the double's exact extended value, read off the double's
// bits: its 52-bit fraction holds the Real's 39 and, next below, the 41st
// significant bit that the store adds.
Real RealFromDouble(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  const std::uint64_t biased = magnitude >> 52;
  if (biased == 0x7FF) throw EOverflow();
  // The double's exponent bias 1023 less the Real's 129; from 2^-128 on.
  constexpr std::uint64_t kRebias = 1023 - Real::kExponentBias;
  const bool below = biased < kRebias + 1;  // zeros and denormals too
  constexpr int kDropped = 52 - Real::kFractionBits;
  const std::uint64_t rounded = (magnitude + (std::uint64_t{1} << (kDropped - 1))) >> kDropped;
  const std::uint64_t exponent = (rounded >> Real::kFractionBits) - kRebias;
  if (!below && exponent > 255) throw EOverflow();
  // One Real made from one word on every path, so that it leaves in a
  // register rather than in pieces through memory.
  const std::uint64_t word = (bits >> 16 & (std::uint64_t{1} << 47)) |
                             (rounded & ((std::uint64_t{1} << Real::kFractionBits) - 1)) << 8 |
                             exponent;
  return Real::FromWord(word & (std::uint64_t{below} - 1));
}

}  // namespace tallix
