#ifndef TALLIX_COMPONENT_RULES_PRECISION_H_
#define TALLIX_COMPONENT_RULES_PRECISION_H_

#include "tallix/numbers.h"

// The precisions at which values are written back into the working text,
// and why a value may stay the Real it is instead of that text.
namespace tallix::detail {

// A computed value is written with FormatNumber at this precision, which it
// clamps to its most significant digits.
inline constexpr int kValuePrecision = 20;
inline constexpr int kValueDigits = kMaxNumberDigits;
static_assert(kValuePrecision >= kValueDigits, "the precision reaches FormatNumber's clamp");
// A variable's value is written at 15 significant digits when it stands for
// a name in an operation.
inline constexpr int kVariablePrecision = 15;

namespace precision_internal {

// The relative error of a text written at `digits` significant digits:
// at most half a unit in its last digit, 5 * 10^-digits of its size.
constexpr double WrittenError(int digits) {
  double error = 5;
  for (int i = 0; i < digits; ++i) error /= 10;
  return error;
}

}  // namespace precision_internal

// Both precisions read back exactly: a Real has 40 significant bits, so
// neighbouring Reals lie at least 2^-40 of their size apart, and a text
// that reads back within half of that, 2^-41, rounds (StoreReal) to exactly
// the Real it was written from. The written text lies within
// WrittenError(digits) of the value, and the reader's own rounding to a
// 64-bit significand adds at most 2^-64. 14 digits would already do
// (tests/numbers/round_trip_test reads back 10^6 random patterns and the
// extremes at both precisions).
inline constexpr int kRealSignificantBits = 40;
inline constexpr double kHalfRealStep = 0x1p-41;
inline constexpr double kReaderRounding = 0x1p-64;
static_assert(precision_internal::WrittenError(kVariablePrecision) + kReaderRounding <
              kHalfRealStep);
static_assert(precision_internal::WrittenError(kValueDigits) + kReaderRounding < kHalfRealStep);
static_assert(kValueDigits > kVariablePrecision);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_PRECISION_H_
