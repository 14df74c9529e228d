#ifndef TALLIX_REAL_H_
#define TALLIX_REAL_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "tallix/export.h"

namespace tallix {

// The 6-byte binary floating-point value of every number in a calculation.
//
//   byte 0      exponent e, biased by 129; e == 0 is zero whatever the rest holds
//   bytes 1..4  fraction bits 0..31 (least significant first)
//   byte 5      bits 0..6: fraction bits 32..38; bit 7: sign, 1 = negative
//
// For e in 1..255 the value is (-1)^sign * 2^(e - 129) * (1 + f / 2^39). There
// are no infinities, NaNs or denormals; every Real is exactly a double.
//
// Packed to two-byte alignment, so that its two fields take six bytes as the
// format does, and Reals side by side lie six bytes apart.
#pragma pack(push, 2)
class TALLIX_EXPORT Real {
 public:
  static constexpr int kSize = 6;
  static constexpr int kExponentBias = 129;
  static constexpr int kFractionBits = 39;
  static constexpr std::uint8_t kSignMask = 0x80;  // in byte 5

  // The layout as one word (Word(), FromWord()): the biased exponent in
  // bits 0..7, the fraction in bits 8..46, the sign in bit 47.
  static constexpr std::uint64_t kExponentMask = 0xFF;
  static constexpr int kMaxBiasedExponent = 255;
  static constexpr int kFractionShift = 8;
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
  static constexpr int kSignShift = 47;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << kSignShift;
  // The significand: the fraction under a leading bit, 2^39 <= sig < 2^40.
  static constexpr int kSignificandBits = kFractionBits + 1;
  static constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << kFractionBits;

  // The double that every Real is exactly: the Real's fraction at the top
  // of the double's 52 bits, 13 bits below it, and the exponent rebiased.
  static constexpr int kDoubleFractionBits = 52;
  static constexpr std::uint64_t kDoubleExponentMask = 0x7FF;
  static constexpr int kDoubleSignShift = 63;
  static constexpr std::uint64_t kDoubleSignBit = std::uint64_t{1} << kDoubleSignShift;
  // The double's exponent bias 1023 less the Real's 129.
  static constexpr std::uint64_t kDoubleRebias = 1023 - kExponentBias;
  // The bits of the double's fraction below the Real's last unit.
  static constexpr int kDoubleBelowBits = kDoubleFractionBits - kFractionBits;

  // Zero.
  constexpr Real() = default;

  // Takes the six stored bytes as they are, byte 0 first.
  static constexpr Real FromBytes(const std::array<std::uint8_t, kSize>& bytes) {
    std::uint64_t word = 0;
    for (int i = 0; i < kSize; ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
    return FromWord(word);
  }

  // Returns the six stored bytes, byte 0 first.
  constexpr std::array<std::uint8_t, kSize> Bytes() const {
    const std::uint64_t word = Word();
    std::array<std::uint8_t, kSize> bytes{};
    for (int i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return bytes;
  }

  // Takes the six bytes from one word, byte 0 in bits 0..7 up to byte 5 in
  // bits 40..47; the top 16 bits are ignored.
  static constexpr Real FromWord(std::uint64_t word) {
    Real r;
    r.low_ = static_cast<std::uint32_t>(word);
    r.high_ = static_cast<std::uint16_t>(word >> 32);
    return r;
  }

  // Returns the six bytes as one word, byte 0 in bits 0..7; the top 16 bits are 0.
  constexpr std::uint64_t Word() const { return low_ | std::uint64_t{high_} << 32; }

  // Returns the value as a double; exact, since 40 significant bits and the
  // exponent range 2^-128..2^127 fit a double. Every zero gives +0. Read off
  // the bits: the fields only move (no ldexp, no rounding).
  constexpr double ToDouble() const {
    const std::uint64_t word = Word();
    const std::uint64_t exponent = word & kExponentMask;
    const std::uint64_t bits = (word >> kSignShift & 1) << kDoubleSignShift |
                               (exponent + kDoubleRebias) << kDoubleFractionBits |
                               (word >> kFractionShift & kFractionMask) << kDoubleBelowBits;
    return std::bit_cast<double>(exponent == 0 ? 0 : bits);
  }

  // Whether the value is zero (exponent byte 0).
  constexpr bool IsZero() const { return (low_ & kExponentMask) == 0; }
  // Whether the sign bit is set; a zero is never negative.
  constexpr bool Sign() const { return !IsZero() && (high_ & kSignBit >> 32) != 0; }
  // The biased exponent byte.
  constexpr int BiasedExponent() const { return static_cast<int>(low_ & kExponentMask); }
  // The 39-bit fraction.
  constexpr std::uint64_t Fraction() const { return Word() >> kFractionShift & kFractionMask; }

  // Bitwise equality of the six bytes.
  friend constexpr bool operator==(const Real& a, const Real& b) { return a.Word() == b.Word(); }

 private:
  // Bytes 0 to 3 and bytes 4 and 5, the lower byte first. Two fields rather
  // than six bytes or three halves let a Real travel as one register, put
  // together from its fields rather than in memory (store forwarding, in
  // the benchmark of the Real operations).
  std::uint32_t low_ = 0;
  std::uint16_t high_ = 0;
};
#pragma pack(pop)

static_assert(sizeof(Real) == Real::kSize);
// The word's fields lie side by side and fill its six bytes; the sign is
// byte 5's top bit.
static_assert(Real::kExponentMask + 1 == std::uint64_t{1} << Real::kFractionShift);
static_assert(Real::kMaxBiasedExponent == static_cast<int>(Real::kExponentMask));
static_assert(Real::kFractionShift + Real::kFractionBits == Real::kSignShift);
static_assert(Real::kSignShift == 8 * Real::kSize - 1);
static_assert(Real::kSignBit >> 8 * (Real::kSize - 1) == Real::kSignMask);
static_assert(alignof(Real) == 2);
static_assert(std::is_trivially_copyable_v<Real>);

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_REAL_H_
