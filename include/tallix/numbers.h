#ifndef TALLIX_NUMBERS_H_
#define TALLIX_NUMBERS_H_

#include <string>
#include <string_view>

#include "tallix/ext_f80.h"
#include "tallix/real.h"

namespace tallix {

// Widens r into the extended format, exactly. An exponent byte of 0 gives +0.
ExtF80 LoadReal(Real r);

// Narrows x to a Real: magnitudes below 2^-128 (and zero) give 0; otherwise the
// leading 40 significand bits are kept and the 41st is added (round to nearest,
// ties away from zero). Throws EOverflow ("Floating point overflow") when x is
// infinite, NaN, or rounds to 2^127 or more; nothing is stored then.
//   1099511627777    -> 1099511627778
//   1099511627776.5  -> 1099511627776
//   2^127 - 2^86     -> EOverflow
Real StoreReal(ExtF80 x);

// The Real nearest to d by StoreReal's rule; throws EOverflow as StoreReal does.
Real RealFromDouble(double d);

// The result of ScanNumber: code 0 and the value, or the 1-based position at
// which reading failed and the value 0.
struct ScanResult {
  int code = 0;
  ExtF80 value;
};

// Reads the whole of s as a number: leading blanks, one optional sign, digits
// with at most one '.', and an optional exponent 'E'/'e' with an optional sign
// and either decimal digits or '$' and hexadecimal digits (the exponent must
// lie in -4998..4998). Only '.' is a decimal point. Never throws.
//   "7"       -> 0, 7          ""      -> 1
//   "."       -> 0, 0          "+"     -> 2
//   " 7"      -> 0, 7          "7 "    -> 2
//   "2E$A"    -> 0, 2E10       "1.2.3" -> 4
//   "1E4933"  -> 7 (beyond the extended range)
ScanResult ScanNumber(std::string_view s);

// Reads s as an operand: code 0 and v set when the whole of s is a number.
// A text starting with 'e' or 'E' gives code 1 and leaves v unchanged. Throws
// EOverflow, leaving v unchanged, when the number is beyond the Real range.
//   "1e5"   -> 0, 100000       "e5"  -> 1, v unchanged
//   "-."    -> 0, 0            "1E"  -> 3, v = 0
//   "1E39"  -> EOverflow
void ParseOperand(std::string_view s, Real& v, int& code);

// Writes x with `precision` significant digits (clamped to 2..18) and
// `separator` as the decimal point: fixed notation for decimal exponents from
// -3 up to the precision, otherwise d.dddE[-]n. Never writes '+', '-0',
// trailing zeros after the point or a thousands separator.
//   0.5, 20, '.'      -> "0.5"
//   1E-5 (read), 20   -> "9.9999999999961231E-6"
//   2^40, 12          -> "1.09951162778E12"
//   1/2, 12, ','      -> "0,5"
std::string FormatNumber(Real x, int precision, char separator);

// True exactly for '0' to '9'.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tallix

#endif  // TALLIX_NUMBERS_H_
