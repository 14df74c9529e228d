#ifndef TALLIX_COMPONENT_NUMBERS_EXT_F80_H_
#define TALLIX_COMPONENT_NUMBERS_EXT_F80_H_

#include <cstdint>

namespace tallix {

// An 80-bit extended value in the x87 layout: a sign bit, a 15-bit exponent
// biased by 16383 and a 64-bit significand whose leading bit is explicit.
// Exponent 0 holds zero and the denormals (leading bit 0); exponent 0x7FFF
// holds the infinities (significand 0x8000000000000000) and the NaNs.
//
// The operations below are those of the x87 unit with precision control set
// to 64 bits: every result is rounded once, to nearest with ties to even, with
// gradual underflow and overflow to infinity. There is no rounding-mode or
// exception-flag state anywhere. The software implementation gives the same
// bits on every compiler and processor.
struct ExtF80 {
  std::uint64_t signif = 0;
  std::uint16_t sign_exp = 0;
};

inline constexpr int kExtF80Bias = 16383;
inline constexpr std::uint16_t kExtF80MaxExp = 0x7FFF;

// Field access and classification; exact, no rounding.
constexpr bool ExtF80Sign(ExtF80 a) { return (a.sign_exp >> 15) != 0; }
constexpr int ExtF80Exp(ExtF80 a) { return a.sign_exp & 0x7FFF; }
constexpr ExtF80 PackExtF80(bool sign, int exp, std::uint64_t signif) {
  return ExtF80{signif, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | (exp & 0x7FFF))};
}
constexpr bool ExtF80IsZero(ExtF80 a) { return ExtF80Exp(a) == 0 && a.signif == 0; }
constexpr bool ExtF80IsInf(ExtF80 a) {
  return ExtF80Exp(a) == kExtF80MaxExp && (a.signif << 1) == 0;
}
constexpr bool ExtF80IsNaN(ExtF80 a) {
  return ExtF80Exp(a) == kExtF80MaxExp && (a.signif << 1) != 0;
}
// True for infinities and NaNs.
constexpr bool ExtF80IsSpecial(ExtF80 a) { return ExtF80Exp(a) == kExtF80MaxExp; }
constexpr ExtF80 ExtF80Neg(ExtF80 a) {
  return ExtF80{a.signif, static_cast<std::uint16_t>(a.sign_exp ^ 0x8000)};
}
constexpr ExtF80 ExtF80Abs(ExtF80 a) {
  return ExtF80{a.signif, static_cast<std::uint16_t>(a.sign_exp & 0x7FFF)};
}
// Bitwise identity (distinguishes +0 from -0 and NaN payloads).
constexpr bool ExtF80Identical(ExtF80 a, ExtF80 b) {
  return a.signif == b.signif && a.sign_exp == b.sign_exp;
}

// Arithmetic, each rounded to nearest, ties to even.
ExtF80 ExtF80Add(ExtF80 a, ExtF80 b);
ExtF80 ExtF80Sub(ExtF80 a, ExtF80 b);
ExtF80 ExtF80Mul(ExtF80 a, ExtF80 b);
ExtF80 ExtF80Div(ExtF80 a, ExtF80 b);

// Rounds to an integral value, ties to even; the result stays an ExtF80.
ExtF80 ExtF80RoundToInt(ExtF80 a);

// Conversions from integers; a 64-bit integer always fits exactly.
ExtF80 I64ToExtF80(std::int64_t i);
ExtF80 Ui64ToExtF80(std::uint64_t i);

// Comparisons as the x87 compares: -0 equals +0, a NaN is unordered (false).
bool ExtF80Eq(ExtF80 a, ExtF80 b);
bool ExtF80Lt(ExtF80 a, ExtF80 b);
bool ExtF80Le(ExtF80 a, ExtF80 b);

// Whether this build computes the operations above on the x87 unit.
bool ExtF80UsesHardware();

}  // namespace tallix

#endif  // TALLIX_COMPONENT_NUMBERS_EXT_F80_H_
