#include "component/numbers/real_arithmetic.h"

#include <bit>
#include <cstdint>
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

constexpr RealParts Unpack(std::uint64_t word) {
  return RealParts{(word & kRealSignBit) != 0, static_cast<int>(word & 0xFF),
                   kRealHiddenBit | (word >> 8 & kRealFractionMask)};
}

// Finishes a 40-bit significand t (2^39 <= t <= 2^40) of the binade whose
// biased exponent is `exponent`. Declines below biased exponent `lowest` and
// when the carry of t = 2^40 leaves the Real range.
constexpr std::uint64_t Finish(bool sign, int exponent, std::uint64_t t, int lowest) {
  if (exponent < lowest) return kDeclined;
  if (t >> 40 != 0) {
    t >>= 1;
    ++exponent;
  }
  if (exponent > 255) return kDeclined;
  return Pack(sign, exponent, t);
}

// Rounds the exact nonzero magnitude s * 2^(base - kRealUnitBias) as the
// extended path does. Up to 64 bits the 64-bit rounding is exact and only the
// 41st bit is added; beyond, floor(s / 2^drop + 1/2 + 2^-25) with drop >= 25.
// Precondition: s < 2^(40 + 63).
constexpr std::uint64_t RoundExact(bool sign, Uint128 s, int base) {
  if (s.hi == 0) {
    const int drop = 64 - std::countl_zero(s.lo) - 40;
    const std::uint64_t t = drop > 0 ? (s.lo >> drop) + (s.lo >> (drop - 1) & 1) : s.lo << -drop;
    return Finish(sign, base + drop, t, 1);
  }
  const int drop = 128 - std::countl_zero(s.hi) - 40;  // 25..63
  const Uint128 lifted = s + Uint128{0, (std::uint64_t{1} << (drop - 1)) +
                                            (std::uint64_t{1} << (drop - (kDecidingBits - 40)))};
  const std::uint64_t t = lifted.hi << (64 - drop) | lifted.lo >> drop;
  return Finish(sign, base + drop, t, 1);
}

}  // namespace

// a + b on the exact path; declines as above.
std::uint64_t ExactRealAdd(std::uint64_t word_a, std::uint64_t word_b) {
  if ((word_a & 0xFF) == 0 || (word_b & 0xFF) == 0) {
    // x + 0 is x; a zero's other bytes are not read.
    const std::uint64_t kept = (word_a & 0xFF) == 0 ? word_b : word_a;
    return (kept & 0xFF) == 0 ? 0 : kept;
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
    return Pack(a.sign, a.exponent, a.sig);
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
std::uint64_t ExactRealMul(std::uint64_t word_a, std::uint64_t word_b) {
  if ((word_a & 0xFF) == 0 || (word_b & 0xFF) == 0) {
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
template <std::uint64_t (*kExact)(std::uint64_t, std::uint64_t),
          ExtF80 (*kOperation)(ExtF80, ExtF80)>
double ExactOrExtended(double a, double b, std::uint64_t word_b) {
  const std::uint64_t exact = kExact(DoubleToWord(a), word_b);
  return exact != kDeclined ? WordToDouble(exact) : Extended<kOperation>(a, b);
}

}  // namespace

double RealDoubleAddRest(double a, double b) {
  return ExactOrExtended<ExactRealAdd, ExtF80Add>(a, b, DoubleToWord(b));
}

double RealDoubleSubRest(double a, double b) {
  return ExactOrExtended<ExactRealAdd, ExtF80Sub>(a, b, DoubleToWord(b) ^ kRealSignBit);
}

double RealDoubleMulRest(double a, double b) {
  return ExactOrExtended<ExactRealMul, ExtF80Mul>(a, b, DoubleToWord(b));
}

double RealDoubleDivRest(double a, double b) { return Extended<ExtF80Div>(a, b); }

}  // namespace tallix::detail
