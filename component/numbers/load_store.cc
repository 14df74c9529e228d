#include "component/numbers/load_store.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
// A Real keeps the leading 40 of the 64 significand bits.
constexpr int kDroppedBits = 64 - 40;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << Real::kFractionBits) - 1;
// Unbiased binary exponents of the smallest and of the first too large Real.
constexpr int kMinExponent = 1 - Real::kExponentBias;    // -128
constexpr int kMaxExponent = 255 - Real::kExponentBias;  // 126

}  // namespace

ExtF80 LoadReal(Real r) {
  if (r.IsZero()) return ExtF80{};
  const int exponent = r.BiasedExponent() - Real::kExponentBias;
  return PackExtF80(r.Sign(), exponent + kExtF80Bias, kLeadingBit | r.Fraction() << kDroppedBits);
}

Real StoreReal(ExtF80 x) {
  if (ExtF80IsSpecial(x)) throw EOverflow();
  // Zero, denormals and everything below 2^-128 store as zero; the leading
  // bit of a value the x87 produces is set unless its exponent field is 0.
  const int exponent = ExtF80Exp(x) - kExtF80Bias;
  if (ExtF80Exp(x) == 0 || (x.signif & kLeadingBit) == 0 || exponent < kMinExponent) {
    return Real{};
  }
  if (exponent > kMaxExponent) throw EOverflow();
  // Round to nearest, ties away from zero: add the first dropped bit and
  // ignore the rest.
  std::uint64_t significand = (x.signif >> kDroppedBits) + ((x.signif >> (kDroppedBits - 1)) & 1);
  int biased = exponent + Real::kExponentBias;
  if (significand >> 40 != 0) {
    significand >>= 1;
    ++biased;
    if (biased > 255) throw EOverflow();
  }
  const std::uint64_t fraction = significand & kFractionMask;
  std::array<std::uint8_t, Real::kSize> bytes{};
  bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (ExtF80Sign(x)) bytes[5] |= Real::kSignMask;
  return Real::FromBytes(bytes);
}

Real RealFromDouble(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const bool sign = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    throw EOverflow();
  }
  if (biased == 0) return Real{};  // zero or a denormal: far below 2^-128
  const ExtF80 x = PackExtF80(sign, biased - 1023 + kExtF80Bias, kLeadingBit | fraction << 11);
  return StoreReal(x);
}

}  // namespace tallix
