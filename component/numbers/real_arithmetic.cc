#include "component/numbers/real_arithmetic.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <utility>

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"
#include "component/numbers/uint128.h"

namespace tallix::detail {
namespace {

// The 40-bit significand's last unit holds 2^25 units of the 65-bit prefix
// that decides the rounding (see the header).
constexpr int kDecidingBits = 65;

// A nonzero Real taken apart.
struct RealParts {
  bool sign;
  int exponent;       // biased, 1..255
  std::uint64_t sig;  // 2^39 <= sig < 2^40
};

constexpr std::uint64_t ExponentOf(std::uint64_t word) { return word & Real::kExponentMask; }

// Precondition: the Real of `word` is not zero.
constexpr RealParts Unpack(std::uint64_t word) {
  assert(ExponentOf(word) != 0);
  return RealParts{(word & Real::kSignBit) != 0, static_cast<int>(ExponentOf(word)),
                   Real::kLeadingBit | (word >> Real::kFractionShift & Real::kFractionMask)};
}

constexpr double kDeclines = std::numeric_limits<double>::quiet_NaN();

// Finishes a 40-bit significand t (2^39 <= t <= 2^40) of the binade whose
// biased exponent is `exponent`, as the double of the Real. Declines below
// biased exponent `lowest` and when the carry of t = 2^40 leaves the Real
// range.
inline double Finish(bool sign, int exponent, std::uint64_t t, int lowest) {
  assert(t >= Real::kLeadingBit && t <= Real::kLeadingBit << 1);
  if (exponent < lowest) return kDeclines;
  if (t >> Real::kSignificandBits != 0) {
    t >>= 1;
    ++exponent;
  }
  if (exponent > Real::kMaxBiasedExponent) return kDeclines;
  return WordToDouble(Pack(sign, exponent, t));
}

// Rounds the exact nonzero magnitude s * 2^(base - kRealUnitBias) as the
// extended path does. Up to 64 bits the 64-bit rounding is exact and only the
// 41st bit is added; beyond, floor(s / 2^drop + 1/2 + 2^-25) with drop >= 25.
// Precondition: 0 < s < 2^(40 + 63).
inline double RoundExact(bool sign, Uint128 s, int base) {
  assert((s.hi != 0 || s.lo != 0) && s.hi >> (Real::kSignificandBits - 1) == 0);
  constexpr int kSig = Real::kSignificandBits;
  if (s.hi == 0) {
    const int drop = 64 - std::countl_zero(s.lo) - kSig;
    const std::uint64_t t = drop > 0 ? (s.lo >> drop) + (s.lo >> (drop - 1) & 1) : s.lo << -drop;
    return Finish(sign, base + drop, t, 1);
  }
  const int drop = 128 - std::countl_zero(s.hi) - kSig;  // 25..63
  const Uint128 lifted = s + Uint128{0, (std::uint64_t{1} << (drop - 1)) +
                                            (std::uint64_t{1} << (drop - (kDecidingBits - kSig)))};
  const std::uint64_t t = lifted.hi << (64 - drop) | lifted.lo >> drop;
  return Finish(sign, base + drop, t, 1);
}

}  // namespace

// a + b on the exact path; declines as above.
double ExactRealAdd(std::uint64_t word_a, std::uint64_t word_b) {
  if (ExponentOf(word_a) == 0 || ExponentOf(word_b) == 0) {
    // x + 0 is x; a zero's other bytes are not read.
    const std::uint64_t kept = ExponentOf(word_a) == 0 ? word_b : word_a;
    return WordToDouble(kept);
  }
  RealParts a = Unpack(word_a);
  RealParts b = Unpack(word_b);
  // Order by magnitude: exponent above significand, as the word holds them.
  if ((ExponentOf(word_a) << Real::kSignificandBits | a.sig) <
      (ExponentOf(word_b) << Real::kSignificandBits | b.sig)) {
    std::swap(a, b);
  }
  const int distance = a.exponent - b.exponent;
  // From 42 places apart b is below 2^-2 of a's last unit, too little to
  // move it: a sum stays below the 40-bit midpoint less 2^-25, and a
  // difference stays above it (from a power of two, above the midpoint of
  // the binade below).
  if (distance >= Real::kSignificandBits + 2) {
    return WordToDouble(Pack(a.sign, a.exponent, a.sig));
  }
  const Uint128 big = ShiftedToUint128(a.sig, distance);
  const Uint128 small{0, b.sig};
  if (a.sign == b.sign) return RoundExact(a.sign, big + small, b.exponent);
  if (distance == 0 && a.sig == b.sig) {
    return 0;  // exact cancellation
  }
  return RoundExact(a.sign, big - small, b.exponent);
}

// a * b on the exact path; declines as above.
double ExactRealMul(std::uint64_t word_a, std::uint64_t word_b) {
  if (ExponentOf(word_a) == 0 || ExponentOf(word_b) == 0) {
    return 0;
  }
  const RealParts a = Unpack(word_a);
  const RealParts b = Unpack(word_b);
  return RoundExact(a.sign != b.sign, Mul64To128(a.sig, b.sig),
                    a.exponent + b.exponent - kRealUnitBias);
}

namespace {

// The extended operation between a load and a store, on Reals held as doubles.
template <ExtF80 (*kOperation)(ExtF80, ExtF80)>
double Extended(double a, double b) {
  return StoreReal(kOperation(LoadReal(FromRealDouble(a)), LoadReal(FromRealDouble(b)))).ToDouble();
}

// The exact path where it decides, else the extended path.
template <double (*kExact)(std::uint64_t, std::uint64_t), ExtF80 (*kOperation)(ExtF80, ExtF80)>
double ExactOrExtended(double a, double b, std::uint64_t word_b) {
  const double exact = kExact(DoubleToWord(a), word_b);
  return exact == exact ? exact : Extended<kOperation>(a, b);
}

}  // namespace

double RealDoubleAddRest(double a, double b) {
  return ExactOrExtended<ExactRealAdd, ExtF80Add>(a, b, DoubleToWord(b));
}

double RealDoubleSubRest(double a, double b) {
  return ExactOrExtended<ExactRealAdd, ExtF80Sub>(a, b, DoubleToWord(b) ^ Real::kSignBit);
}

double RealDoubleMulRest(double a, double b) {
  return ExactOrExtended<ExactRealMul, ExtF80Mul>(a, b, DoubleToWord(b));
}

double RealDoubleDivRest(double a, double b) { return Extended<ExtF80Div>(a, b); }

}  // namespace tallix::detail
