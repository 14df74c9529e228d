#ifndef TALLIX_COMPONENT_NUMBERS_EXT_F80_INTERNALS_H_
#define TALLIX_COMPONENT_NUMBERS_EXT_F80_INTERNALS_H_

// Building blocks of the software extended arithmetic: wide integer helpers,
// NaN handling and the one routine that rounds and packs every result. All of
// it is portable C++20; the wide quotients are assembled from 32-bit pieces
// so that no intrinsic is needed (the 128-bit integer is in uint128.h).
#include <bit>
#include <cstdint>

#include "component/numbers/ext_f80.h"
#include "component/numbers/uint128.h"

namespace tallix::detail {

inline constexpr std::uint64_t kExtF80LeadingBit = 0x8000000000000000;
inline constexpr std::uint64_t kExtF80QuietBit = 0x4000000000000000;
// The x87 'indefinite', the result of every invalid operation.
inline constexpr ExtF80 kExtF80DefaultNaN{0xC000000000000000, 0xFFFF};

// A significand with 64 further bits below its last place. The top bit of
// extra is the round bit; any other set bit stands for a nonzero remainder.
struct Uint64Extra {
  std::uint64_t v;
  std::uint64_t extra;
};

constexpr ExtF80 PackToExtF80(bool sign, std::int32_t exp, std::uint64_t sig) {
  return ExtF80{sig, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exp)};
}

// Exponent 0 and exponent 1 have the same scale; treating zeros and
// denormals as exponent 1 lets them share the code for normal operands.
constexpr std::int32_t ExtF80EffectiveExp(ExtF80 a) {
  const std::int32_t exp = ExtF80Exp(a);
  return exp != 0 ? exp : 1;
}

// The encodings the x87 refuses (unnormals, pseudo-infinities, pseudo-NaNs):
// a nonzero exponent without the explicit leading bit. Every operation on
// them is invalid.
constexpr bool IsUnsupportedExtF80(ExtF80 a) {
  return ExtF80Exp(a) != 0 && (a.signif & kExtF80LeadingBit) == 0;
}

constexpr bool IsSignalingNaNExtF80(ExtF80 a) {
  return ExtF80IsNaN(a) && (a.signif & kExtF80QuietBit) == 0;
}

constexpr ExtF80 QuietExtF80(ExtF80 a) { return ExtF80{a.signif | kExtF80QuietBit, a.sign_exp}; }

// Picks the NaN result of an operation as the x87 does: a quiet NaN operand
// beats a signalling one, and between two NaNs of the same kind the larger
// significand wins (on a tie, the positive one). The result is quiet.
// Precondition: a or b is a NaN, neither is unsupported.
constexpr ExtF80 PropagateNaNExtF80(ExtF80 a, ExtF80 b) {
  const bool nan_a = ExtF80IsNaN(a);
  const bool nan_b = ExtF80IsNaN(b);
  if (!nan_b) return QuietExtF80(a);
  if (!nan_a) return QuietExtF80(b);
  const bool signaling_a = (a.signif & kExtF80QuietBit) == 0;
  const bool signaling_b = (b.signif & kExtF80QuietBit) == 0;
  if (signaling_a != signaling_b) return QuietExtF80(signaling_a ? b : a);
  if (a.signif != b.signif) return QuietExtF80(a.signif > b.signif ? a : b);
  return QuietExtF80(a.sign_exp < b.sign_exp ? a : b);
}

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// Divides hi:lo by d in two 32-bit quotient digits (Knuth's algorithm D,
// with each digit estimate corrected at most twice). Precondition: d has its
// top bit set and hi < d, so that the quotient fits in 64 bits.
constexpr QuotientRemainder Div128By64(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
  const std::uint64_t d1 = d >> 32, d0 = d & kLow32;
  const std::uint64_t n1 = lo >> 32, n0 = lo & kLow32;

  std::uint64_t q1 = hi / d1;
  std::uint64_t r = hi - q1 * d1;
  while (q1 > kLow32 || q1 * d0 > ((r << 32) | n1)) {
    --q1;
    r += d1;
    if (r > kLow32) break;
  }
  // The partial remainder is below d, so arithmetic modulo 2^64 gives it exactly.
  const std::uint64_t rem1 = ((hi << 32) | n1) - q1 * d;

  std::uint64_t q0 = rem1 / d1;
  r = rem1 - q0 * d1;
  while (q0 > kLow32 || q0 * d0 > ((r << 32) | n0)) {
    --q0;
    r += d1;
    if (r > kLow32) break;
  }
  const std::uint64_t rem0 = ((rem1 << 32) | n0) - q0 * d;
  return QuotientRemainder{(q1 << 32) | q0, rem0};
}

// Shifts sig:extra right by dist >= 1. Bits that fall off the bottom of extra
// only set its lowest bit; that is enough wherever the result is never shifted
// left afterwards (additions, denormal results).
constexpr Uint64Extra ShiftRightJam64Extra(std::uint64_t sig, std::uint64_t extra,
                                           std::uint32_t dist) {
  Uint64Extra z;
  if (dist < 64) {
    z.v = sig >> dist;
    z.extra = sig << (64 - dist);
  } else {
    z.v = 0;
    z.extra = dist == 64 ? sig : (sig != 0);
  }
  z.extra |= (extra != 0);
  return z;
}

// Shifts sig (with 64 zero bits below it) right by dist >= 1 into 128 bits,
// keeping every bit that still fits and or-ing the rest into the lowest. The
// odd lowest bit is what keeps a later subtraction from faking an exact tie.
constexpr Uint64Extra ShiftRightJam128(std::uint64_t sig, std::uint32_t dist) {
  if (dist < 64) return Uint64Extra{sig >> dist, sig << (64 - dist)};
  if (dist == 64) return Uint64Extra{0, sig};
  if (dist < 128) {
    const std::uint32_t inner = dist - 64;
    return Uint64Extra{0, (sig >> inner) | ((sig << (64 - inner)) != 0)};
  }
  return Uint64Extra{0, sig != 0};
}

// Rounds sig:extra to 64 bits, to nearest with ties to even, and packs it.
// The value is (sig + extra / 2^64) * 2^(exp - 16383 - 63) with the top bit
// of sig set; exp may lie outside the format. Below the normal range the
// value is denormalized first and rounded once; above it, or when rounding
// carries past exponent 0x7FFE, the result is infinity.
constexpr ExtF80 RoundPackToExtF80(bool sign, std::int32_t exp, std::uint64_t sig,
                                   std::uint64_t extra) {
  if (static_cast<std::uint32_t>(exp - 1) >= 0x7FFE) {
    if (exp <= 0) {
      const Uint64Extra z =
          ShiftRightJam64Extra(sig, extra, static_cast<std::uint32_t>(1 - std::int64_t{exp}));
      sig = z.v;
      if (z.extra & kExtF80LeadingBit) {
        // sig < 2^63 here, so the increment cannot overflow; reaching 2^63
        // gives the smallest normal number, exponent 1.
        ++sig;
        if ((z.extra << 1) == 0) sig &= ~std::uint64_t{1};
      }
      return PackToExtF80(sign, static_cast<std::int32_t>(sig >> 63), sig);
    }
    return PackToExtF80(sign, kExtF80MaxExp, kExtF80LeadingBit);
  }
  if (extra & kExtF80LeadingBit) {
    if (++sig == 0) {
      // A carry out of an all-ones significand; at exponent 0x7FFE this
      // lands exactly on the encoding of infinity.
      sig = kExtF80LeadingBit;
      ++exp;
    } else if ((extra << 1) == 0) {
      sig &= ~std::uint64_t{1};
    }
  }
  return PackToExtF80(sign, exp, sig);
}

// As RoundPackToExtF80, for a sig:extra that need not be normalized.
// Precondition: sig:extra is not zero.
constexpr ExtF80 NormRoundPackToExtF80(bool sign, std::int32_t exp, std::uint64_t sig,
                                       std::uint64_t extra) {
  if (sig == 0) {
    sig = extra;
    extra = 0;
    exp -= 64;
  }
  const int shift = std::countl_zero(sig);
  if (shift != 0) {
    sig = (sig << shift) | (extra >> (64 - shift));
    extra <<= shift;
    exp -= shift;
  }
  return RoundPackToExtF80(sign, exp, sig, extra);
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_NUMBERS_EXT_F80_INTERNALS_H_
