#ifndef TALLIX_REAL_H_
#define TALLIX_REAL_H_

#include <array>
#include <cstdint>
#include <type_traits>

namespace tallix {

// The 6-byte binary floating-point value of every number in a calculation.
//
//   byte 0      exponent e, biased by 129; e == 0 is zero whatever the rest holds
//   bytes 1..4  fraction bits 0..31 (least significant first)
//   byte 5      bits 0..6: fraction bits 32..38; bit 7: sign, 1 = negative
//
// For e in 1..255 the value is (-1)^sign * 2^(e - 129) * (1 + f / 2^39). There
// are no infinities, NaNs or denormals; every Real is exactly a double.
class Real {
 public:
  static constexpr int kSize = 6;
  static constexpr int kExponentBias = 129;
  static constexpr int kFractionBits = 39;
  static constexpr std::uint8_t kSignMask = 0x80;

  // Zero.
  constexpr Real() = default;

  // Takes the six stored bytes as they are, byte 0 first.
  static constexpr Real FromBytes(const std::array<std::uint8_t, kSize>& bytes) {
    Real r;
    r.bytes_ = bytes;
    return r;
  }

  // Returns the six stored bytes, byte 0 first.
  constexpr std::array<std::uint8_t, kSize> Bytes() const { return bytes_; }

  // Returns the value as a double; exact, since 40 significant bits and the
  // exponent range 2^-128..2^127 fit a double.
  double ToDouble() const;

  // Whether the value is zero (exponent byte 0).
  constexpr bool IsZero() const { return bytes_[0] == 0; }
  // Whether the sign bit is set; a zero is never negative.
  constexpr bool Sign() const { return !IsZero() && (bytes_[5] & kSignMask) != 0; }
  // The biased exponent byte.
  constexpr int BiasedExponent() const { return bytes_[0]; }
  // The 39-bit fraction.
  constexpr std::uint64_t Fraction() const {
    return static_cast<std::uint64_t>(bytes_[1]) | static_cast<std::uint64_t>(bytes_[2]) << 8 |
           static_cast<std::uint64_t>(bytes_[3]) << 16 |
           static_cast<std::uint64_t>(bytes_[4]) << 24 |
           static_cast<std::uint64_t>(bytes_[5] & 0x7F) << 32;
  }

  // Bitwise equality of the six bytes.
  friend constexpr bool operator==(const Real& a, const Real& b) { return a.bytes_ == b.bytes_; }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

static_assert(sizeof(Real) == Real::kSize);
static_assert(std::is_trivially_copyable_v<Real>);

}  // namespace tallix

#endif  // TALLIX_REAL_H_
