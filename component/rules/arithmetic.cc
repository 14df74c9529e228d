#include "component/rules/arithmetic.h"

#include <bit>
#include <cstdint>

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"
#include "component/numbers/uint128.h"
#include "component/rules/text.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix::detail {
namespace {

// An integral extended value as magnitude mantissa * 2^shift.
struct WholeNumber {
  bool negative = false;
  std::uint64_t mantissa = 0;
  int shift = 0;

  bool IsZero() const { return mantissa == 0; }
  bool IsOdd() const { return shift == 0 && (mantissa & 1) != 0; }
  // Whether the magnitude is at most `limit`.
  bool AtMost(std::uint64_t limit) const { return shift == 0 && mantissa <= limit; }
};

// Rounds to a whole number, ties to even, as ExtF80RoundToInt of the loaded
// value gives it, read off the 40-bit significand.
WholeNumber RoundToWhole(Real r) {
  WholeNumber w;
  if (r.IsZero()) return w;
  w.negative = r.Sign();
  const std::uint64_t sig = Real::kLeadingBit | r.Fraction();
  const int exponent = r.BiasedExponent() - kRealUnitBias;  // r = sig * 2^exponent
  if (exponent >= 0) {
    // Whole already; from 2^63 up as the 64-bit significand and a shift.
    const int lead = exponent + Real::kFractionBits;
    w.mantissa = lead < 63 ? sig << exponent : sig << (63 - Real::kFractionBits);
    w.shift = lead < 63 ? 0 : lead - 63;
    return w;
  }
  if (exponent < -(Real::kFractionBits + 1)) return w;  // below 1/2
  const int drop = -exponent;                           // 1..40
  const std::uint64_t whole = sig >> drop;
  const std::uint64_t rest = sig & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  w.mantissa = whole + (rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0);
  return w;
}

constexpr ExtF80 kExtOne = PackExtF80(false, kExtF80Bias, std::uint64_t{1} << 63);

// Runs a step whose store may overflow; false when it did.
template <typename F>
bool Guarded(F step) {
  try {
    step();
    return true;
  } catch (const EOverflow&) {
    return false;
  }
}

// x * 2 mod d, for x < d.
Uint128 DoubleMod(Uint128 x, Uint128 d) {
  const Uint128 gap = d - x;
  return x < gap ? x + x : x - gap;
}

ExtF80 Uint128ToExtF80(Uint128 v) {
  if (v.hi == 0) return Ui64ToExtF80(v.lo);
  const int length = 128 - std::countl_zero(v.hi);
  const int drop = length - 64;
  std::uint64_t top = v.hi << (64 - drop) | v.lo >> drop;
  const std::uint64_t rest = v.lo & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  int exponent = kExtF80Bias + length - 1;
  if (rest > half || (rest == half && (top & 1) != 0)) {
    if (++top == 0) {
      top = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return PackExtF80(false, exponent, top);
}

OpStatus PowerByBinaryExponentiation(Real left, const WholeNumber& n, Real& result) {
  ExtF80 p = kExtOne;
  ExtF80 b = ExtF80Abs(LoadReal(left));
  const int bits = 64 - std::countl_zero(n.mantissa) + n.shift;
  for (int i = 0; i < bits; ++i) {
    const bool bit = i >= n.shift && ((n.mantissa >> (i - n.shift)) & 1) != 0;
    if (bit) p = ExtF80Mul(p, b);
    if (i + 1 < bits) b = ExtF80Mul(b, b);
  }
  if (n.negative) p = ExtF80Div(kExtOne, p);  // an infinite p gives 0
  if (left.Sign() && n.IsOdd()) p = ExtF80Neg(p);
  return Guarded([&] { result = StoreReal(p); }) ? OpStatus::kOk : OpStatus::kOverflow;
}

}  // namespace

OpStatus Power(Real left, Real right, Real& result) {
  const WholeNumber n = RoundToWhole(right);
  if (n.IsZero()) {
    result = RealOne();
    return OpStatus::kOk;
  }
  if (left.IsZero() && n.negative) return OpStatus::kDivideByZero;
  if (!n.AtMost(kPowerLoopLimit)) return PowerByBinaryExponentiation(left, n, result);
  result = left;
  const auto count = static_cast<std::int64_t>(n.mantissa);
  for (std::int64_t i = 1; count > i; ++i) {
    if (!Guarded([&] { result = RealMul(result, left); })) return OpStatus::kOverflow;
  }
  if (n.negative && !Guarded([&] { result = RealDiv(RealOne(), result); })) {
    return OpStatus::kOverflow;
  }
  return OpStatus::kOk;
}

std::optional<int> PowerLoopExponent(Real right) {
  const WholeNumber n = RoundToWhole(right);
  if (n.IsZero() || !n.AtMost(kPowerLoopLimit)) return std::nullopt;
  const int magnitude = static_cast<int>(n.mantissa);
  return n.negative ? -magnitude : magnitude;
}

OpStatus Factorial(Real left, Real& result) {
  if (left.IsZero()) {
    result = RealOne();
    return OpStatus::kOk;
  }
  const Real magnitude = left.Sign() ? Negate(left) : left;
  result = magnitude;
  const WholeNumber k = RoundToWhole(magnitude);
  if (k.shift == 0) {
    // Exact counter; from 34 up the products overflow within a few steps.
    for (std::uint64_t i = k.mantissa - 1; k.mantissa > 1 && i > 0; --i) {
      const ExtF80 factor = Ui64ToExtF80(i);
      if (!Guarded([&] { result = StoreReal(ExtF80Mul(LoadReal(result), factor)); })) {
        return OpStatus::kOverflow;
      }
    }
  } else {
    // A counter of 2^64 or more: the first product is beyond the Real range.
    const ExtF80 counter = ExtF80Sub(LoadReal(magnitude), kExtOne);
    if (!Guarded([&] { result = StoreReal(ExtF80Mul(LoadReal(result), counter)); })) {
      return OpStatus::kOverflow;
    }
  }
  if (left.Sign()) result = Negate(result);
  return OpStatus::kOk;
}

Real Remainder(Real left, Real right) {
  const WholeNumber m = RoundToWhole(left);
  const WholeNumber d = RoundToWhole(right);
  if (d.IsZero()) throw EDivByZero();
  // |m| = M * 2^sm reduced modulo |d| one doubling at a time.
  const Uint128 divisor = ShiftedToUint128(d.mantissa, d.shift);
  Uint128 r{0, m.mantissa};
  if (!(r < divisor)) {
    // Only when divisor < 2^64.
    r.lo %= divisor.lo;
  }
  for (int i = 0; i < m.shift; ++i) r = DoubleMod(r, divisor);
  ExtF80 x = Uint128ToExtF80(r);
  if (m.negative) x = ExtF80Neg(x);
  return StoreReal(x);
}

}  // namespace tallix::detail
