#ifndef TALLIX_NUMBERS_H_
#define TALLIX_NUMBERS_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "tallix/export.h"
#include "tallix/real.h"

namespace tallix {

// Returns d stored as every calculated result is: the leading 40 significand
// bits kept and the 41st added. A magnitude below 2^-128, the smallest Real,
// gives 0 without a report, even where 2^-128 is nearer; throws EOverflow,
// "Floating point overflow" from 2^127 - 2^86 up and for an infinity, "Not a
// number" for a NaN.
//   0x1p-128 (2.9387e-39)              -> 2^-128, the smallest Real
//   0x1.fffffffffffffp-129, 2.5e-39    -> 0
//   1099511627777                      -> 1099511627778
TALLIX_EXPORT Real RealFromDouble(double d);

// Reads s as an operand: code 0 and v set when the whole of s is a number.
// A text starting with 'e' or 'E' gives code 1 and leaves v unchanged. Throws
// EOverflow, leaving v unchanged, when the number is beyond the Real range.
//   "1e5"   -> 0, 100000       "e5"  -> 1, v unchanged
//   "-."    -> 0, 0            "1E"  -> 3, v = 0
//   "1E39"  -> EOverflow
TALLIX_EXPORT void ParseOperand(std::string_view s, Real& v, int& code);

// The most significant digits FormatNumber writes: a wider precision is
// clamped to it.
inline constexpr int kMaxNumberDigits = 18;

// Writes x with `precision` significant digits (clamped to 2..18) and
// `separator` as the decimal point: fixed notation for decimal exponents from
// -3 up to the precision, otherwise d.dddE[-]n. Never writes '+', '-0',
// trailing zeros after the point or a thousands separator.
//   0.5, 20, '.'      -> "0.5"
//   1E-5 (read), 20   -> "9.9999999999961231E-6"
//   2^40, 12          -> "1.09951162778E12"
//   1/2, 12, ','      -> "0,5"
TALLIX_EXPORT std::string FormatNumber(Real x, int precision, char separator);

// The longest text FormatNumber writes: the negated smallest Real at 18
// digits, "-2.93873587705571877E-39".
inline constexpr std::size_t kMaxNumberTextLength = 24;

// Writes the text of FormatNumber(x, precision, separator) into out and
// returns its length; allocates nothing.
TALLIX_EXPORT std::size_t FormatNumber(Real x, int precision, char separator,
                                       std::span<char, kMaxNumberTextLength> out);

// True exactly for '0' to '9'.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_NUMBERS_H_
