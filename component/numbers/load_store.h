#ifndef TALLIX_COMPONENT_NUMBERS_LOAD_STORE_H_
#define TALLIX_COMPONENT_NUMBERS_LOAD_STORE_H_

// The two conversions between a Real and the extended format, inline: every
// operation of a calculation runs through both, and as calls returning a
// Real they would cost more than the arithmetic between them.
#include <bit>
#include <cstdint>
#include <limits>

#include "component/numbers/ext_f80.h"
#include "component/numbers/real_arithmetic.h"
#include "tallix/real.h"

namespace tallix {

namespace detail {

// The extended format's leading significand bit, explicit.
inline constexpr std::uint64_t kExtF80LeadingBit = std::uint64_t{1} << 63;
// A Real keeps the leading 40 of the 64 significand bits.
inline constexpr int kRealDroppedBits = 64 - Real::kSignificandBits;
// Unbiased binary exponents of the smallest and of the largest Real.
inline constexpr int kRealMinExponent = 1 - Real::kExponentBias;                         // -128
inline constexpr int kRealMaxExponent = Real::kMaxBiasedExponent - Real::kExponentBias;  // 126

// Throws EOverflow ("Floating point overflow"); out of line, so that the
// conversions stay small.
[[noreturn]] void ThrowStoreOverflow();
// Throws EOverflow ("Not a number"), for a host's NaN.
[[noreturn]] void ThrowNotANumber();

}  // namespace detail

// Widens r into the extended format, exactly. An exponent byte of 0 gives +0.
inline ExtF80 LoadReal(Real r) {
  const std::uint64_t word = r.Word();
  const auto biased = static_cast<int>(word & Real::kExponentMask);
  if (biased == 0) return ExtF80{};
  // The extended format's sign is the top bit of its 16-bit exponent field.
  const auto sign = static_cast<std::uint16_t>(word >> (Real::kSignShift - 15) & 0x8000);
  // The sign bit, next above the fraction, lands on the leading bit.
  return ExtF80{detail::kExtF80LeadingBit | (word >> Real::kFractionShift)
                                                << detail::kRealDroppedBits,
                static_cast<std::uint16_t>(sign | (biased - Real::kExponentBias + kExtF80Bias))};
}

// Narrows x to a Real: magnitudes below 2^-128 (and zero) give 0; otherwise the
// leading 40 significand bits are kept and the 41st is added (round to nearest,
// ties away from zero). Throws EOverflow ("Floating point overflow") when x is
// infinite, NaN, or rounds to 2^127 or more; nothing is stored then.
//   1099511627777    -> 1099511627778
//   1099511627776.5  -> 1099511627776
//   2^127 - 2^86     -> EOverflow
inline Real StoreReal(ExtF80 x) {
  using namespace detail;
  if (ExtF80IsSpecial(x)) ThrowStoreOverflow();
  // Zero, denormals and everything below 2^-128 store as zero; the leading
  // bit of a value the x87 produces is set unless its exponent field is 0.
  const int exponent = ExtF80Exp(x) - kExtF80Bias;
  if (ExtF80Exp(x) == 0 || (x.signif & kExtF80LeadingBit) == 0 || exponent < kRealMinExponent) {
    return Real{};
  }
  if (exponent > kRealMaxExponent) ThrowStoreOverflow();
  // Round to nearest, ties away from zero: add the first dropped bit and
  // ignore the rest.
  std::uint64_t significand =
      (x.signif >> kRealDroppedBits) + ((x.signif >> (kRealDroppedBits - 1)) & 1);
  auto biased = static_cast<std::uint64_t>(exponent + Real::kExponentBias);
  if (significand >> Real::kSignificandBits != 0) {
    significand >>= 1;
    ++biased;
    if (biased > Real::kMaxBiasedExponent) ThrowStoreOverflow();
  }
  return Real::FromWord(Pack(ExtF80Sign(x), static_cast<int>(biased), significand));
}

namespace detail {

// StoreReal of the double's exact extended value, read off the double's
// bits, as the double of the Real (numbers/real_arithmetic.h): its 52-bit
// fraction holds the Real's 39 and, next below, the 41st significant bit that
// the store adds; NaN where StoreReal throws EOverflow; below 2^-128 gives +0.
inline double StoreRealDoubleOrNaN(double d) {
  constexpr int kDropped = Real::kDoubleBelowBits;
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t magnitude = bits & ~Real::kDoubleSignBit;
  // From 2^-128 on; zeros and denormals too are below.
  if (magnitude >> Real::kDoubleFractionBits < Real::kDoubleRebias + 1) return 0;
  const std::uint64_t rounded =
      (magnitude + (std::uint64_t{1} << (kDropped - 1))) & ~((std::uint64_t{1} << kDropped) - 1);
  // Infinities and NaNs land above the range too.
  if (rounded >> Real::kDoubleFractionBits > Real::kDoubleRebias + Real::kMaxBiasedExponent) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return std::bit_cast<double>(rounded | (bits & Real::kDoubleSignBit));
}

// StoreRealDoubleOrNaN, throwing EOverflow in place of the NaN: "Not a
// number" for a NaN, "Floating point overflow" for the rest.
inline double StoreRealDouble(double d) {
  const double stored = StoreRealDoubleOrNaN(d);
  if (stored != stored) {
    if (d != d) ThrowNotANumber();
    ThrowStoreOverflow();
  }
  return stored;
}

}  // namespace detail

}  // namespace tallix

#endif  // TALLIX_COMPONENT_NUMBERS_LOAD_STORE_H_
