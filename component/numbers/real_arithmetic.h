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
// A direct path declines (returns false) wherever the result is not a normal
// Real, or lies at the bottom binade where the 64-bit rounding could lift a
// value to 2^-128, and where it cannot decide; the extended path then
// computes, throws EOverflow or stores zero as it always did.
#include <bit>
#include <cstdint>
#include <utility>

#include "component/numbers/uint128.h"
#include "tallix/real.h"

namespace tallix {

namespace detail {

inline constexpr std::uint64_t kRealHiddenBit = std::uint64_t{1} << Real::kFractionBits;
inline constexpr std::uint64_t kRealFractionMask = kRealHiddenBit - 1;
inline constexpr std::uint64_t kRealSignBit = std::uint64_t{1} << 47;
// A Real is sig * 2^(e - kRealUnitBias) for its 40-bit significand sig and its
// biased exponent e: 129 for the exponent bias, 39 for the fraction bits.
inline constexpr int kRealUnitBias = Real::kExponentBias + Real::kFractionBits;
// The 40-bit significand's last unit holds 2^25 units of the 65-bit prefix
// that decides the rounding (see above).
inline constexpr int kDecidingBits = 65;

// A nonzero Real taken apart.
struct RealParts {
  bool sign;
  int exponent;       // biased, 1..255
  std::uint64_t sig;  // 2^39 <= sig < 2^40
};

constexpr RealParts Unpack(std::uint64_t word) {
  return RealParts{(word & kRealSignBit) != 0, static_cast<int>(word & 0xFF),
                   kRealHiddenBit | (word >> 8 & kRealFractionMask)};
}

constexpr Real Pack(bool sign, int exponent, std::uint64_t sig) {
  return Real::FromWord((sign ? kRealSignBit : 0) | (sig & kRealFractionMask) << 8 |
                        static_cast<std::uint64_t>(exponent));
}

// Finishes a 40-bit significand t (2^39 <= t <= 2^40) of the binade whose
// biased exponent is `exponent`. Declines below biased exponent `lowest` and
// when the carry of t = 2^40 leaves the Real range.
constexpr bool Finish(bool sign, int exponent, std::uint64_t t, int lowest, Real& out) {
  if (exponent < lowest) return false;
  if (t >> 40 != 0) {
    t >>= 1;
    ++exponent;
  }
  if (exponent > 255) return false;
  out = Pack(sign, exponent, t);
  return true;
}

// Rounds the exact nonzero magnitude s * 2^(base - kRealUnitBias) as the
// extended path does. Up to 64 bits the 64-bit rounding is exact and only the
// 41st bit is added; beyond, floor(s / 2^drop + 1/2 + 2^-25) with drop >= 25.
// Precondition: s < 2^(40 + 63).
constexpr bool RoundExact(bool sign, Uint128 s, int base, Real& out) {
  if (s.hi == 0) {
    const int drop = 64 - std::countl_zero(s.lo) - 40;
    const std::uint64_t t = drop > 0 ? (s.lo >> drop) + (s.lo >> (drop - 1) & 1) : s.lo << -drop;
    return Finish(sign, base + drop, t, 1, out);
  }
  const int drop = 128 - std::countl_zero(s.hi) - 40;  // 25..63
  const Uint128 lifted = s + Uint128{0, (std::uint64_t{1} << (drop - 1)) +
                                            (std::uint64_t{1} << (drop - (kDecidingBits - 40)))};
  const std::uint64_t t = lifted.hi << (64 - drop) | lifted.lo >> drop;
  return Finish(sign, base + drop, t, 1, out);
}

// a + b for a word pair; declines as above.
constexpr bool FastRealAdd(std::uint64_t word_a, std::uint64_t word_b, Real& out) {
  if ((word_a & 0xFF) == 0 || (word_b & 0xFF) == 0) {
    // x + 0 is x; a zero's other bytes are not read.
    const std::uint64_t kept = (word_a & 0xFF) == 0 ? word_b : word_a;
    out = (kept & 0xFF) == 0 ? Real{} : Real::FromWord(kept);
    return true;
  }
  RealParts a = Unpack(word_a);
  RealParts b = Unpack(word_b);
  // Order by magnitude: exponent above significand, as the word holds them.
  if (((word_a & 0xFF) << 40 | a.sig) < ((word_b & 0xFF) << 40 | b.sig)) std::swap(a, b);
  const int distance = a.exponent - b.exponent;
  // From 42 places apart b is below 2^-2 of a's last unit, too little to
  // move it: a sum stays below the 40-bit midpoint less 2^-25, and a
  // difference stays above it (from a power of two, above the midpoint of
  // the binade below).
  if (distance >= 42) {
    out = Pack(a.sign, a.exponent, a.sig);
    return true;
  }
  const Uint128 big = ShiftedToUint128(a.sig, distance);
  const Uint128 small{0, b.sig};
  if (a.sign == b.sign) return RoundExact(a.sign, big + small, b.exponent, out);
  if (distance == 0 && a.sig == b.sig) {
    out = Real{};  // exact cancellation
    return true;
  }
  return RoundExact(a.sign, big - small, b.exponent, out);
}

// a * b; declines as above.
constexpr bool FastRealMul(std::uint64_t word_a, std::uint64_t word_b, Real& out) {
  if ((word_a & 0xFF) == 0 || (word_b & 0xFF) == 0) {
    out = Real{};
    return true;
  }
  const RealParts a = Unpack(word_a);
  const RealParts b = Unpack(word_b);
  return RoundExact(a.sign != b.sign, Mul64To128(a.sig, b.sig),
                    a.exponent + b.exponent - kRealUnitBias, out);
}

// a / b from one hardware double division. Both significands are exact
// doubles and their quotient q lies in (1/2, 2); the double z nearest q in
// any rounding mode has |z - q| below one of its last units, which is 2^-13
// of the Real's last unit. That decides floor(q / ulp40 + 1/2 + 2^-25) unless
// z's 13 bits below the Real's last unit are 2^12 - 1 or 2^12: then the
// path declines (about once in 4096 quotients). An exact quotient has at most
// 40 significant bits, so an exact tie never comes here.
inline bool FastRealDiv(std::uint64_t word_a, std::uint64_t word_b, Real& out) {
  if ((word_b & 0xFF) == 0) return false;  // the extended path's infinity or NaN
  if ((word_a & 0xFF) == 0) {
    out = Real{};
    return true;
  }
  const RealParts a = Unpack(word_a);
  const RealParts b = Unpack(word_b);
  const double q = static_cast<double>(a.sig) / static_cast<double>(b.sig);
  const auto bits = std::bit_cast<std::uint64_t>(q);
  // 53 significant bits, of which the last 13 are below the Real's last unit.
  const std::uint64_t z = std::uint64_t{1} << 52 | (bits & ((std::uint64_t{1} << 52) - 1));
  constexpr std::uint64_t kBelow = (std::uint64_t{1} << 13) - 1;
  if (((z - (kBelow >> 1)) & kBelow) < 2) return false;
  // q = z * 2^(e - 1075) with e its biased exponent, 1022 or 1023.
  const int exponent =
      static_cast<int>(bits >> 52 & 0x7FF) - 1023 + a.exponent - b.exponent + Real::kExponentBias;
  // From the second binade up: z may be a power of two that q lies just below.
  return Finish(a.sign != b.sign, exponent, (z + (kBelow >> 1)) >> 13, 2, out);
}

// Magnitude order of a nonzero Real's word: exponent, then fraction.
constexpr std::int64_t OrderKey(std::uint64_t word) {
  if ((word & 0xFF) == 0) return 0;
  const auto magnitude =
      static_cast<std::int64_t>((word & 0xFF) << 40 | (word >> 8 & kRealFractionMask));
  return (word & kRealSignBit) != 0 ? -magnitude : magnitude;
}

Real SlowRealAdd(Real a, Real b);
Real SlowRealSub(Real a, Real b);
Real SlowRealMul(Real a, Real b);
Real SlowRealDiv(Real a, Real b);

}  // namespace detail

// a + b, a - b, a * b and a / b, each stored into a Real exactly as
// StoreReal(ExtF80Op(LoadReal(a), LoadReal(b))) stores it. Throws EOverflow
// ("Floating point overflow") when the result is beyond the Real range (for
// division also when b is zero); a result below 2^-128 is zero.
//   RealAdd(1099511627776, 1)  -> 1099511627778  (2^40 + 1 is a tie, away from zero)
//   RealDiv(1, 3)              -> 0.333333333333484916
inline Real RealAdd(Real a, Real b) {
  Real out;
  return detail::FastRealAdd(a.Word(), b.Word(), out) ? out : detail::SlowRealAdd(a, b);
}
inline Real RealSub(Real a, Real b) {
  Real out;
  return detail::FastRealAdd(a.Word(), b.Word() ^ detail::kRealSignBit, out)
             ? out
             : detail::SlowRealSub(a, b);
}
inline Real RealMul(Real a, Real b) {
  Real out;
  return detail::FastRealMul(a.Word(), b.Word(), out) ? out : detail::SlowRealMul(a, b);
}
inline Real RealDiv(Real a, Real b) {
  Real out;
  return detail::FastRealDiv(a.Word(), b.Word(), out) ? out : detail::SlowRealDiv(a, b);
}

// Compares as the extended comparison does: every zero equals every zero,
// whatever its other bytes. Never fails.
constexpr bool RealEq(Real a, Real b) {
  return detail::OrderKey(a.Word()) == detail::OrderKey(b.Word());
}
constexpr bool RealLt(Real a, Real b) {
  return detail::OrderKey(a.Word()) < detail::OrderKey(b.Word());
}

}  // namespace tallix

#endif  // TALLIX_COMPONENT_NUMBERS_REAL_ARITHMETIC_H_
