// The extended arithmetic in software, bit for bit as the x87 computes it
// with 64-bit precision control, rounding to nearest and every exception
// masked. Each operation unpacks its operands, settles the special values
// and hands the exact (or exactly jammed) result to RoundPackToExtF80.
#include "component/numbers/ext_f80_soft.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "component/numbers/ext_f80_internals.h"

namespace tallix::detail {
namespace {

constexpr bool HasNaNFraction(std::uint64_t sig) { return (sig << 1) != 0; }

// |a| + |b| with the sign sign_z; the common path of addition of like signs
// and subtraction of unlike ones.
ExtF80 AddMagsExtF80(ExtF80 a, ExtF80 b, bool sign_z) {
  const std::int32_t exp_a = ExtF80Exp(a);
  const std::int32_t exp_b = ExtF80Exp(b);
  if (exp_a == kExtF80MaxExp || exp_b == kExtF80MaxExp || IsUnsupportedExtF80(a) ||
      IsUnsupportedExtF80(b)) {
    if (IsUnsupportedExtF80(a) || IsUnsupportedExtF80(b)) return kExtF80DefaultNaN;
    if (ExtF80IsNaN(a) || ExtF80IsNaN(b)) return PropagateNaNExtF80(a, b);
    return PackToExtF80(sign_z, kExtF80MaxExp, kExtF80LeadingBit);
  }

  std::int32_t exp_z = ExtF80EffectiveExp(a);
  std::int32_t exp_small = ExtF80EffectiveExp(b);
  std::uint64_t sig_big = a.signif;
  std::uint64_t sig_small = b.signif;
  if (exp_z < exp_small) {
    std::swap(exp_z, exp_small);
    std::swap(sig_big, sig_small);
  }
  Uint64Extra small{sig_small, 0};
  if (exp_z != exp_small) {
    small = ShiftRightJam64Extra(sig_small, 0, static_cast<std::uint32_t>(exp_z - exp_small));
  }
  std::uint64_t sig_z = sig_big + small.v;
  std::uint64_t extra = small.extra;
  if (sig_z < sig_big) {
    extra = (sig_z << 63) | (extra != 0);
    sig_z = (sig_z >> 1) | kExtF80LeadingBit;
    ++exp_z;
  } else if ((sig_z & kExtF80LeadingBit) == 0) {
    // Only two denormals (or zeros) get here, and their sum is exact.
    return PackToExtF80(sign_z, 0, sig_z);
  }
  return RoundPackToExtF80(sign_z, exp_z, sig_z, extra);
}

// sign_z * (|a| - |b|); the common path of addition of unlike signs and
// subtraction of like ones.
ExtF80 SubMagsExtF80(ExtF80 a, ExtF80 b, bool sign_z) {
  const std::int32_t exp_a = ExtF80Exp(a);
  const std::int32_t exp_b = ExtF80Exp(b);
  if (exp_a == kExtF80MaxExp || exp_b == kExtF80MaxExp || IsUnsupportedExtF80(a) ||
      IsUnsupportedExtF80(b)) {
    if (IsUnsupportedExtF80(a) || IsUnsupportedExtF80(b)) return kExtF80DefaultNaN;
    if (ExtF80IsNaN(a) || ExtF80IsNaN(b)) return PropagateNaNExtF80(a, b);
    if (exp_a == exp_b) return kExtF80DefaultNaN;  // infinity - infinity
    return PackToExtF80(exp_a == kExtF80MaxExp ? sign_z : !sign_z, kExtF80MaxExp,
                        kExtF80LeadingBit);
  }

  std::int32_t exp_big = ExtF80EffectiveExp(a);
  std::int32_t exp_small = ExtF80EffectiveExp(b);
  std::uint64_t sig_big = a.signif;
  std::uint64_t sig_small = b.signif;
  if (exp_big == exp_small) {
    if (sig_big == sig_small) return ExtF80{};  // exact cancellation gives +0
    if (sig_big < sig_small) {
      std::swap(sig_big, sig_small);
      sign_z = !sign_z;
    }
    return NormRoundPackToExtF80(sign_z, exp_big, sig_big - sig_small, 0);
  }
  if (exp_big < exp_small) {
    std::swap(exp_big, exp_small);
    std::swap(sig_big, sig_small);
    sign_z = !sign_z;
  }
  const Uint64Extra small =
      ShiftRightJam128(sig_small, static_cast<std::uint32_t>(exp_big - exp_small));
  const std::uint64_t extra_z = 0 - small.extra;
  const std::uint64_t sig_z = sig_big - small.v - (small.extra != 0);
  return NormRoundPackToExtF80(sign_z, exp_big, sig_z, extra_z);
}

// Normalizes a nonzero significand of exponent exp (zeros and denormals
// counted as exponent 1), lowering exp by the shift.
constexpr void NormalizeExtF80Sig(std::int32_t& exp, std::uint64_t& sig) {
  const int shift = std::countl_zero(sig);
  sig <<= shift;
  exp -= shift;
}

ExtF80 MulSpecialsExtF80(ExtF80 a, ExtF80 b, bool sign_z) {
  if (IsUnsupportedExtF80(a) || IsUnsupportedExtF80(b)) return kExtF80DefaultNaN;
  if (ExtF80IsNaN(a) || ExtF80IsNaN(b)) return PropagateNaNExtF80(a, b);
  // One operand is infinite; times zero that is invalid.
  if (a.signif == 0 || b.signif == 0) return kExtF80DefaultNaN;
  return PackToExtF80(sign_z, kExtF80MaxExp, kExtF80LeadingBit);
}

ExtF80 DivSpecialsExtF80(ExtF80 a, ExtF80 b, bool sign_z) {
  if (IsUnsupportedExtF80(a) || IsUnsupportedExtF80(b)) return kExtF80DefaultNaN;
  if (ExtF80IsNaN(a) || ExtF80IsNaN(b)) return PropagateNaNExtF80(a, b);
  if (ExtF80IsInf(a)) {
    if (ExtF80IsInf(b)) return kExtF80DefaultNaN;
    return PackToExtF80(sign_z, kExtF80MaxExp, kExtF80LeadingBit);
  }
  if (ExtF80IsInf(b)) return PackToExtF80(sign_z, 0, 0);
  // b is zero.
  if (a.signif == 0) return kExtF80DefaultNaN;
  return PackToExtF80(sign_z, kExtF80MaxExp, kExtF80LeadingBit);
}

constexpr bool NeedsSpecialHandling(ExtF80 a) {
  return ExtF80Exp(a) == kExtF80MaxExp || IsUnsupportedExtF80(a);
}

// |a| < |b| for finite, supported operands.
constexpr bool MagnitudeLess(ExtF80 a, ExtF80 b) {
  const std::int32_t exp_a = ExtF80EffectiveExp(a);
  const std::int32_t exp_b = ExtF80EffectiveExp(b);
  return exp_a < exp_b || (exp_a == exp_b && a.signif < b.signif);
}

constexpr bool IsUnordered(ExtF80 a) { return ExtF80IsNaN(a) || IsUnsupportedExtF80(a); }

}  // namespace

ExtF80 SoftExtF80Add(ExtF80 a, ExtF80 b) {
  const bool sign_a = ExtF80Sign(a);
  return sign_a == ExtF80Sign(b) ? AddMagsExtF80(a, b, sign_a) : SubMagsExtF80(a, b, sign_a);
}

ExtF80 SoftExtF80Sub(ExtF80 a, ExtF80 b) {
  // b keeps its own sign so that a NaN b comes out as the x87 gives it.
  const bool sign_a = ExtF80Sign(a);
  return sign_a == ExtF80Sign(b) ? SubMagsExtF80(a, b, sign_a) : AddMagsExtF80(a, b, sign_a);
}

ExtF80 SoftExtF80Mul(ExtF80 a, ExtF80 b) {
  const bool sign_z = ExtF80Sign(a) != ExtF80Sign(b);
  if (NeedsSpecialHandling(a) || NeedsSpecialHandling(b)) return MulSpecialsExtF80(a, b, sign_z);

  std::int32_t exp_a = ExtF80EffectiveExp(a);
  std::int32_t exp_b = ExtF80EffectiveExp(b);
  std::uint64_t sig_a = a.signif;
  std::uint64_t sig_b = b.signif;
  if ((sig_a & kExtF80LeadingBit) == 0) {
    if (sig_a == 0) return PackToExtF80(sign_z, 0, 0);
    NormalizeExtF80Sig(exp_a, sig_a);
  }
  if ((sig_b & kExtF80LeadingBit) == 0) {
    if (sig_b == 0) return PackToExtF80(sign_z, 0, 0);
    NormalizeExtF80Sig(exp_b, sig_b);
  }

  std::int32_t exp_z = exp_a + exp_b - 0x3FFE;
  Uint128 product = Mul64To128(sig_a, sig_b);
  if ((product.hi & kExtF80LeadingBit) == 0) {
    --exp_z;
    product.hi = (product.hi << 1) | (product.lo >> 63);
    product.lo <<= 1;
  }
  return RoundPackToExtF80(sign_z, exp_z, product.hi, product.lo);
}

ExtF80 SoftExtF80Div(ExtF80 a, ExtF80 b) {
  const bool sign_z = ExtF80Sign(a) != ExtF80Sign(b);
  if (NeedsSpecialHandling(a) || NeedsSpecialHandling(b) || b.signif == 0) {
    return DivSpecialsExtF80(a, b, sign_z);
  }

  std::int32_t exp_a = ExtF80EffectiveExp(a);
  std::int32_t exp_b = ExtF80EffectiveExp(b);
  std::uint64_t sig_a = a.signif;
  std::uint64_t sig_b = b.signif;
  if ((sig_a & kExtF80LeadingBit) == 0) {
    if (sig_a == 0) return PackToExtF80(sign_z, 0, 0);
    NormalizeExtF80Sig(exp_a, sig_a);
  }
  if ((sig_b & kExtF80LeadingBit) == 0) NormalizeExtF80Sig(exp_b, sig_b);

  // The quotient of two significands in [2^63, 2^64), scaled to 64 bits.
  std::int32_t exp_z = exp_a - exp_b + 0x3FFF;
  QuotientRemainder q;
  if (sig_a < sig_b) {
    --exp_z;
    q = Div128By64(sig_a, 0, sig_b);
  } else {
    q = Div128By64(sig_a >> 1, sig_a << 63, sig_b);
  }
  // Only how the remainder compares with half the divisor matters. It is
  // never exactly half: that would make the numerator's odd part a multiple
  // of an odd 65-bit number, too wide for 64 bits.
  std::uint64_t extra = 0;
  if (q.remainder != 0) extra = q.remainder < sig_b - q.remainder ? 1 : kExtF80LeadingBit | 1;
  return RoundPackToExtF80(sign_z, exp_z, q.quotient, extra);
}

ExtF80 SoftExtF80RoundToInt(ExtF80 a) {
  if (IsUnsupportedExtF80(a)) return kExtF80DefaultNaN;
  std::int32_t exp = ExtF80Exp(a);
  const bool sign = ExtF80Sign(a);
  // From 2^63 up every value is an integer already.
  if (exp >= 0x3FFF + 63) {
    if (exp == kExtF80MaxExp && HasNaNFraction(a.signif)) return QuietExtF80(a);
    return a;
  }
  if (exp < 0x3FFE) return PackToExtF80(sign, 0, 0);
  if (exp == 0x3FFE) {
    // [0.5, 1): exactly one half goes to the even zero.
    return a.signif > kExtF80LeadingBit ? PackToExtF80(sign, 0x3FFF, kExtF80LeadingBit)
                                        : PackToExtF80(sign, 0, 0);
  }
  const int fraction_bits = 0x3FFF + 63 - exp;  // 1..63
  const std::uint64_t one = std::uint64_t{1} << fraction_bits;
  const std::uint64_t half = one >> 1;
  const std::uint64_t fraction = a.signif & (one - 1);
  std::uint64_t sig = a.signif - fraction;
  if (fraction > half || (fraction == half && (sig & one) != 0)) {
    sig += one;
    if (sig == 0) {
      sig = kExtF80LeadingBit;
      ++exp;
    }
  }
  return PackToExtF80(sign, exp, sig);
}

ExtF80 SoftUi64ToExtF80(std::uint64_t i) {
  if (i == 0) return ExtF80{};
  const int shift = std::countl_zero(i);
  return PackToExtF80(false, 0x3FFF + 63 - shift, i << shift);
}

ExtF80 SoftI64ToExtF80(std::int64_t i) {
  const bool sign = i < 0;
  // Negating in unsigned arithmetic keeps INT64_MIN exact.
  const std::uint64_t magnitude =
      sign ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
  ExtF80 z = SoftUi64ToExtF80(magnitude);
  if (sign) z = ExtF80Neg(z);
  return z;
}

bool SoftExtF80Eq(ExtF80 a, ExtF80 b) {
  if (IsUnordered(a) || IsUnordered(b)) return false;
  if ((a.signif | b.signif) == 0) return true;  // +0 == -0
  return ExtF80Sign(a) == ExtF80Sign(b) && ExtF80EffectiveExp(a) == ExtF80EffectiveExp(b) &&
         a.signif == b.signif;
}

bool SoftExtF80Lt(ExtF80 a, ExtF80 b) {
  if (IsUnordered(a) || IsUnordered(b)) return false;
  const bool sign_a = ExtF80Sign(a);
  if (sign_a != ExtF80Sign(b)) return sign_a && (a.signif | b.signif) != 0;
  return sign_a ? MagnitudeLess(b, a) : MagnitudeLess(a, b);
}

bool SoftExtF80Le(ExtF80 a, ExtF80 b) {
  if (IsUnordered(a) || IsUnordered(b)) return false;
  const bool sign_a = ExtF80Sign(a);
  if (sign_a != ExtF80Sign(b)) return sign_a || (a.signif | b.signif) == 0;
  return sign_a ? !MagnitudeLess(a, b) : !MagnitudeLess(b, a);
}

}  // namespace tallix::detail
