#ifndef TALLIX_COMPONENT_NUMBERS_REAL_ARITHMETIC_H_
#define TALLIX_COMPONENT_NUMBERS_REAL_ARITHMETIC_H_

// The operations of two Reals, each exactly StoreReal(ExtF80Op(LoadReal(a),
// LoadReal(b))) bit for bit, computed on the 40-bit significands directly.
// Inline: in a calculation the load, the extended operation and the store
// cost more than the arithmetic, and a direct path skips all three.
//
// The result of the extended path is rounded twice: the exact value x to 64
// bits (to nearest, ties to even), then to 40 bits by adding the 41st bit.
// With f the part of x below the 40th bit, in units of that bit, the two give
// one step up exactly when f >= 1/2 - 2^-25: the 64-bit rounding reaches the
// 40-bit midpoint from 2^-25 below it (a tie there goes to the midpoint, whose
// 64th bit is even), and the 40-bit one rounds the midpoint up. So the result
// is floor(x / ulp40 + 1/2 + 2^-25), which needs only the leading 65 bits of x.
//
// Two direct paths, each giving the result as the double of the Real or
// declining (NaN, the one decline signal) wherever the result is not a normal Real, lies at the
// bottom binade (where the 64-bit rounding could lift a value to 2^-128) or cannot be decided:
// - the near path: one hardware double operation. Every Real is exactly a
//   double, and the double z that the operation gives, in any rounding mode,
//   is within one of its last units of x, 2^-13 of the Real's last unit.
//   That decides the rounding unless z's 13 bits below the Real's last unit
//   are 2^12 - 1 or 2^12 (about once in 4096 inexact results, and for every
//   exact tie at the 41st bit, which sums and products of short numbers
//   often are); an exact sum decides those in line (ExactSumToReal).
// - the exact path, for sums and products: the exact result in 64 or 128
//   bits, rounded as above.
// What both decline the extended path computes, throwing EOverflow or
// storing zero as it always did.
#include <bit>
#include <cstdint>
#include <limits>

#include "tallix/real.h"

namespace tallix {

namespace detail {

// A Real is sig * 2^(e - kRealUnitBias) for its 40-bit significand sig and its
// biased exponent e: 129 for the exponent bias, 39 for the fraction bits.
inline constexpr int kRealUnitBias = Real::kExponentBias + Real::kFractionBits;

// The word of the Real of `sign`, biased `exponent` and significand `sig`.
constexpr std::uint64_t Pack(bool sign, int exponent, std::uint64_t sig) {
  return (sign ? Real::kSignBit : 0) | (sig & Real::kFractionMask) << Real::kFractionShift |
         static_cast<std::uint64_t>(exponent);
}

// a + b and a * b on the exact path (real_arithmetic.cc) for the Reals of
// two words: the exact result in 64 or 128 bits, rounded as the extended
// path rounds it, as the double of the Real; declines (NaN) as above.
double ExactRealAdd(std::uint64_t word_a, std::uint64_t word_b);
double ExactRealMul(std::uint64_t word_a, std::uint64_t word_b);

// The Real of `word` as a double, exactly; every zero gives +0.
[[gnu::always_inline]] inline double WordToDouble(std::uint64_t word) {
  return Real::FromWord(word).ToDouble();
}

// The word of the Real that the double d is exactly (a zero of either sign
// gives 0); the inverse of WordToDouble.
[[gnu::always_inline]] inline std::uint64_t DoubleToWord(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  if ((bits & ~Real::kDoubleSignBit) == 0) return 0;
  return (bits >> (Real::kDoubleSignShift - Real::kSignShift) & Real::kSignBit) |
         (bits >> Real::kDoubleBelowBits & Real::kFractionMask) << Real::kFractionShift |
         ((bits >> Real::kDoubleFractionBits & Real::kDoubleExponentMask) - Real::kDoubleRebias);
}

// Whether the double `rounded`, rounded to the Real's last unit, lies in
// the Real range from its second binade up (biased 2..255), where the near
// path decides.
[[gnu::always_inline]] inline bool InNearRange(std::uint64_t rounded) {
  return (rounded >> Real::kDoubleFractionBits & Real::kDoubleExponentMask) -
             (Real::kDoubleRebias + 2) <=
         static_cast<std::uint64_t>(Real::kMaxBiasedExponent - 2);
}

// The double's bits below the Real's last unit (13).
inline constexpr std::uint64_t kBelowRealUnit = (std::uint64_t{1} << Real::kDoubleBelowBits) - 1;

// The Real, as a double, for the exact result x of an operation of two
// Reals, given the double z of the same operation (|z - x| below one unit of
// z's last place); NaN when the near path declines. A nonzero x is never
// below 2^-256, so z is a normal double, and z is zero exactly when x is.
inline double NearDoubleToReal(double z) {
  const auto bits = std::bit_cast<std::uint64_t>(z);
  if ((bits & ~Real::kDoubleSignBit) == 0) return 0;
  constexpr std::uint64_t kBelow = kBelowRealUnit;
  if (((bits - (kBelow >> 1)) & kBelow) < 2) return std::numeric_limits<double>::quiet_NaN();
  // Rounded up when the 13 bits are above 2^12: a carry runs on into the
  // exponent, as the Real's own carry does, and never into the sign (the
  // largest double lands on the exponent of infinities, far above the Real
  // range, as infinities and NaNs do). Rounding the bits with their sign
  // keeps the sign out of the way of the result.
  const std::uint64_t rounded = (bits + (kBelow >> 1)) & ~kBelow;
  // From the second binade up: z may be a power of two that x lies just
  // below.
  if (!InNearRange(rounded)) return std::numeric_limits<double>::quiet_NaN();
  return std::bit_cast<double>(rounded);
}

// The Real, as a double, for a + b where the near path declined z, the
// double of the sum: when z is the sum exactly, its 13 bits below the Real's
// last unit decide alone, 2^12 (a tie at the 41st bit) rounding away from
// zero and 2^12 - 1 toward it, as the exact path rounds them. Sums of short
// numbers land on such ties often. NaN when z is not exact, and where the
// near path's range declines. Whether z is exact: z less the larger operand
// is computed exactly (Dekker's Fast2Sum, in any rounding mode), and equals
// the smaller operand only then.
inline double ExactSumToReal(double z, double a, double b) {
  const bool a_larger = (std::bit_cast<std::uint64_t>(a) & ~Real::kDoubleSignBit) >=
                        (std::bit_cast<std::uint64_t>(b) & ~Real::kDoubleSignBit);
  if (z - (a_larger ? a : b) != (a_larger ? b : a)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  constexpr std::uint64_t kBelow = kBelowRealUnit;
  const std::uint64_t rounded = (std::bit_cast<std::uint64_t>(z) + (kBelow >> 1) + 1) & ~kBelow;
  if (!InNearRange(rounded)) return std::numeric_limits<double>::quiet_NaN();
  return std::bit_cast<double>(rounded);
}

// What the near path declines, out of line: the exact path where there is
// one (an exact quotient of two Reals has at most 40 significant bits, so a
// quotient the near path declines is never a tie, and rare), then the
// extended path. Reals held as doubles in and out, so that the operands and
// the one Real that comes back travel in registers and the conversions stay
// out of the calculation's way.
double RealDoubleAddRest(double a, double b);
double RealDoubleSubRest(double a, double b);
double RealDoubleMulRest(double a, double b);
double RealDoubleDivRest(double a, double b);

// The Real nearest to z, the double of an operation on a and b, where the
// near path decides it; else `kRest`'s.
template <double (*kRest)(double, double)>
inline double NearOr(double z, double a, double b) {
  const double r = NearDoubleToReal(z);
  return r == r ? r : kRest(a, b);
}

// NearOr for z = a + b_signed (b_signed being b or -b): what the near path
// declines, an exact sum decides in line before `kRest` is called.
template <double (*kRest)(double, double)>
inline double NearSumOr(double z, double a, double b, double b_signed) {
  const double r = NearDoubleToReal(z);
  if (r == r) [[likely]]
    return r;
  const double t = ExactSumToReal(z, a, b_signed);
  return t == t ? t : kRest(a, b);
}

// The four operations on Reals held as doubles (WordToDouble), for a
// calculation that keeps its values so: every Real is exactly a double, and
// the near path then costs one rounding, with nothing converted between one
// operation and the next. Each gives the double of the Real that RealAdd and
// the others give, and throws as they do; a zero result is +0.
inline double RealDoubleAdd(double a, double b) {
  return NearSumOr<RealDoubleAddRest>(a + b, a, b, b);
}
inline double RealDoubleSub(double a, double b) {
  return NearSumOr<RealDoubleSubRest>(a - b, a, b, -b);
}
inline double RealDoubleMul(double a, double b) { return NearOr<RealDoubleMulRest>(a * b, a, b); }
inline double RealDoubleDiv(double a, double b) { return NearOr<RealDoubleDivRest>(a / b, a, b); }

// A Real and its double.
inline double ToRealDouble(Real r) { return WordToDouble(r.Word()); }
inline Real FromRealDouble(double d) { return Real::FromWord(DoubleToWord(d)); }

// `kOperation` on two Reals, through their doubles.
template <double (*kOperation)(double, double)>
inline Real OnDoubles(Real a, Real b) {
  return FromRealDouble(kOperation(ToRealDouble(a), ToRealDouble(b)));
}

}  // namespace detail

// a + b, a - b, a * b and a / b, each stored into a Real exactly as
// StoreReal(ExtF80Op(LoadReal(a), LoadReal(b))) stores it. Throws EOverflow
// ("Floating point overflow") when the result is beyond the Real range (for
// division also when b is zero); a result below 2^-128 is zero.
//   RealAdd(1099511627776, 1)  -> 1099511627778  (2^40 + 1 is a tie, away from zero)
//   RealDiv(1, 3)              -> 0.333333333333484916
inline Real RealAdd(Real a, Real b) { return detail::OnDoubles<detail::RealDoubleAdd>(a, b); }
inline Real RealSub(Real a, Real b) { return detail::OnDoubles<detail::RealDoubleSub>(a, b); }
inline Real RealMul(Real a, Real b) { return detail::OnDoubles<detail::RealDoubleMul>(a, b); }
inline Real RealDiv(Real a, Real b) { return detail::OnDoubles<detail::RealDoubleDiv>(a, b); }

// Compares as the extended comparison does: every zero equals every zero,
// whatever its other bytes, as the Reals' doubles compare. Never fails.
inline bool RealEq(Real a, Real b) { return detail::ToRealDouble(a) == detail::ToRealDouble(b); }
inline bool RealLt(Real a, Real b) { return detail::ToRealDouble(a) < detail::ToRealDouble(b); }

}  // namespace tallix

#endif  // TALLIX_COMPONENT_NUMBERS_REAL_ARITHMETIC_H_
